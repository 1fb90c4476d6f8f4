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

Result<DiscImage, ContentError> load_cue_image(const std::filesystem::path& path,
                                               ImageAccess access = ImageAccess::Read);

struct CueEntry;
// Gives a track file read for `entry` the sheet's name for it and its TRACKs: the mode of the last
// (as `number` is its number), and each TRACK's range, the first from the file's start (a pregap
// before its INDEX 01 included), each later one from its INDEX 01 (from where the one before starts
// when it has none, and at most the file's end).
void describe_track(DiscTrack& track, const CueEntry& entry);

// The files the CUE route reads: the sheet, then each FILE entry's track file as the route finds it.
Result<std::vector<std::filesystem::path>, ContentError> cue_input_files(const std::filesystem::path& path);

} // namespace marvex
