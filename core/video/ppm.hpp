#pragma once
#include "core/video/frame.hpp"

#include <cstdint>
#include <vector>

namespace marvex {

// The exact bytes of a PPM dump of the frame buffer: "P6\n248 216\n255\n" and then R, G, B per pixel.
std::vector<std::uint8_t> ppm_bytes(const FrameBuffer& fb);

} // namespace marvex
