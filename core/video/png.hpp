#pragma once
// PNG encoding for the programs that write pictures as PNG files (screenshots, the authoring tool's
// pictures). It is a library of its own (`marvex-png`), so that the core and the libretro core do not
// link libpng.
#include "core/common/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marvex {

enum class PngPixels : std::uint8_t {
    Rgb,  // R, G, B bytes per pixel
    Rgba, // R, G, B, alpha bytes per pixel
};

// The bytes of an 8-bit PNG of `width` x `height` pixels laid out as `layout` says, rows top to
// bottom with no padding. The error is libpng's own message.
Result<std::vector<std::uint8_t>, std::string> png_bytes(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                         std::uint32_t height, PngPixels layout);

} // namespace marvex
