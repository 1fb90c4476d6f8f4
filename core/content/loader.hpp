#pragma once
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

// Loads a disc by path: ".cue" (any case) as a sheet with its track files, ".zip" as an archive,
// anything else as a raw image of 2352- or 2048-byte sectors. Every needed file is read whole.
Result<DiscImage, ContentError> load_disc_image(const std::filesystem::path& path);

// The files that `load_disc_image` reads for this path, by the same route: a sheet and its track
// files, the archive, or the image. Fails as loading would when a sheet cannot be read or parsed.
Result<std::vector<std::filesystem::path>, ContentError> disc_input_files(const std::filesystem::path& path);

// ZIP member matching helpers: backslashes become slashes, then ASCII capitals small letters.
std::string normalize_member_name(std::string_view name);
// The part after the last slash, or the whole text when it has none.
std::string last_segment(std::string_view normalized);

} // namespace marvex
