#pragma once
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace marvex::author {

bool looks_like_png(std::span<const std::uint8_t> bytes);

// Reads a PNG of any colour type and bit depth (grey, palette, RGB; 1 to 16 bits; interlaced or
// not) as 8-bit sRGB; transparency is composited over black.
Result<RgbImage, std::string> parse_png(std::span<const std::uint8_t> bytes);

} // namespace marvex::author
