#pragma once
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"
#include "core/files/file_read.hpp"

#include <filesystem>
#include <vector>

namespace marvex {

// Loads a disc by path: ".cue" (any case) as a sheet with its track files, ".zip" as an archive,
// ".chd" as a CHD (decompressed whole), anything else as a raw image of 2352- or 2048-byte sectors. Every needed file
// is read whole, or for a raw image and a sheet's track files, mapped when `access` asks for it.
Result<DiscImage, ContentError> load_disc_image(const std::filesystem::path& path,
                                                ImageAccess access = ImageAccess::Read);

// An open file's bytes as `access` reaches them: read whole, or mapped read-only where the system
// can map the file (read whole where it cannot).
Result<ImageBytes, FileError> read_file_bytes(const RegularFile& file, ImageAccess access);

// The files that `load_disc_image` reads for this path, by the same route: a sheet and its track
// files, the archive, the CHD, or the image. Fails as loading would when a sheet cannot be read or parsed.
Result<std::vector<std::filesystem::path>, ContentError> disc_input_files(const std::filesystem::path& path);

} // namespace marvex
