#pragma once
// The ZIP route over an archive held in memory (the file route reads the same way).
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace marvex {

// Loads a disc from the bytes of a ZIP archive; `archive_name` stands for the archive's path in messages.
Result<DiscImage, ContentError> load_zip_image_from_bytes(std::span<const std::uint8_t> bytes,
                                                          std::string_view archive_name);

} // namespace marvex
