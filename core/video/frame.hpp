#pragma once
#include "core/video/instruction_set.hpp"

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

namespace marvex {

inline constexpr int kPictureWidth = 248;
inline constexpr int kPictureHeight = 216;
inline constexpr std::size_t kPicturePixels = 248 * 216;            // 53,568
inline constexpr std::size_t kRgbFrameBytes = kPicturePixels * 3;   // 160,704

// One decoded picture: 248 x 216 pixels, row-major from the top, bytes R, G, B per pixel.
using RgbFrame = std::vector<std::uint8_t>;

// The player's output picture: 248 x 216 pixels 0x00RRGGBB, row-major from the top; black at first.
struct FrameBuffer {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kPicturePixels, 0);
};

struct Planes; // decoded luma and chroma planes, see ak8000/picture.hpp

// Converts decoded planes to RGB with the full-range (JFIF) matrix in integer arithmetic.
RgbFrame to_rgb_frame(const Planes& planes);
// The same into an existing frame (resized to 160,704 bytes), so a caller can reuse its storage.
void to_rgb_frame(const Planes& planes, RgbFrame& frame);
// The same with a chosen instruction set (Portable, or Avx2 where available): identical bytes.
void to_rgb_frame(const Planes& planes, RgbFrame& frame, InstructionSet isa);

// Copies a frame of exactly 160,704 bytes into the frame buffer; any other length changes nothing.
void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame);

// The exact bytes of a PPM dump of the frame buffer: "P6\n248 216\n255\n" and then R, G, B per pixel.
std::vector<std::uint8_t> ppm_bytes(const FrameBuffer& fb);

} // namespace marvex
