#pragma once
// The ZIP route: a disc from an archive, read from its file or, in the same way, from its bytes in memory.
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace marvex {

// Loads a disc from the ZIP archive at `path`.
Result<DiscImage, ContentError> load_zip_image(const std::filesystem::path& path);
// Loads a disc from the bytes of a ZIP archive; `archive_name` stands for the archive's path in messages.
Result<DiscImage, ContentError> load_zip_image_from_bytes(std::span<const std::uint8_t> bytes,
                                                          std::string_view archive_name);

} // namespace marvex
