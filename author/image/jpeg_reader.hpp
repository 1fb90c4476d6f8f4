#pragma once
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace marvex::author {

bool looks_like_jpeg(std::span<const std::uint8_t> bytes);

// Reads a JPEG (baseline or progressive; grey, YCbCr, RGB, CMYK or YCCK) with libjpeg as 8-bit RGB,
// turned upright as its EXIF orientation says. A file cut short or with damaged entropy-coded data
// is refused rather than shown with grey or smeared blocks.
Result<RgbImage, std::string> parse_jpeg(std::span<const std::uint8_t> bytes);

} // namespace marvex::author
