#pragma once
#include "core/video/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace marvex {

// The exact bytes of a binary PPM of `width` x `height` pixels: "P6\n{width} {height}\n255\n", then
// `rgb` (R, G, B per pixel, rows top to bottom).
std::vector<std::uint8_t> ppm_bytes(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height);

// The frame buffer's PPM dump: "P6\n248 216\n255\n" and then R, G, B per pixel.
std::vector<std::uint8_t> ppm_bytes(const FrameBuffer& fb);

} // namespace marvex
