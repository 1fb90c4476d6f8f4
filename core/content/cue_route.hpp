#pragma once
// The CUE route: a sheet and the track files it names.
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace marvex {

// A sheet's tracks may add up to at most this many bytes: far beyond any CD, and a guard against one
// huge file named many times. The ZIP route applies it to a sheet inside an archive too.
inline constexpr std::uint64_t kMaxSheetTotalSize = std::uint64_t{2} << 30;

Result<DiscImage, ContentError> load_cue_image(const std::filesystem::path& path);

// The files the CUE route reads: the sheet, then each FILE entry's track file as the route finds it.
Result<std::vector<std::filesystem::path>, ContentError> cue_input_files(const std::filesystem::path& path);

} // namespace marvex
