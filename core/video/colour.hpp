#pragma once
// The full-range (JFIF) YCbCr matrix, both ways, and its one use by the player: decoded planes to
// RGB in integer arithmetic. The disc author encodes with the other direction in real numbers, the
// Y4M export with it in integer units.
#include "core/video/frame.hpp"

#include <cstdint>

namespace marvex {

struct Planes;   // decoded luma and chroma planes, see ak8000/picture.hpp
struct VideoDsp; // see video_dsp.hpp

namespace jfif {

// Full-range YCbCr to RGB (JFIF) in units of 1/65536: 1.402, 0.344136, 0.714136, 1.772.
inline constexpr std::int64_t kCrToR = 91881;
inline constexpr std::int64_t kCbToG = 22554;
inline constexpr std::int64_t kCrToG = 46802;
inline constexpr std::int64_t kCbToB = 116130;

// With |Cb|, |Cr| below 2^14 every product and sum above stays below 2^31 (2^14 x 116,130 <
// 1.91 x 10^9), so 32-bit arithmetic gives exactly the 64-bit result, and every chroma term is
// below 2^15 in size. Larger chroma values, which only hand-made packets produce, take the
// 64-bit path.
inline constexpr std::int32_t kNarrowChromaLimit = 1 << 14;

// The same matrix in real numbers (the integers above are these times 65,536, rounded).
inline constexpr double kCrToRReal = 1.402;
inline constexpr double kCbToGReal = 0.344136;
inline constexpr double kCrToGReal = 0.714136;
inline constexpr double kCbToBReal = 1.772;

// RGB to full-range YCbCr: Y = 0.299 R + 0.587 G + 0.114 B, Cb = -0.168736 R - 0.331264 G + 0.5 B,
// Cr = 0.5 R - 0.418688 G - 0.081312 B (Y from 0 to 255, chroma centred on 0).
constexpr double luma(double r, double g, double b)
{
    return 0.299 * r + 0.587 * g + 0.114 * b;
}
constexpr double blue_difference(double r, double g, double b)
{
    return -0.168736 * r - 0.331264 * g + 0.5 * b;
}
constexpr double red_difference(double r, double g, double b)
{
    return 0.5 * r - 0.418688 * g - 0.081312 * b;
}

} // namespace jfif

// One pixel in full-range YCbCr bytes (chroma offset by 128).
struct Ycc {
    std::uint8_t y, cb, cr;
};

// Converts one 0x00RRGGBB pixel with the matrix of jfif::luma and the differences in units of
// 1/65536, rounded to nearest and clamped to bytes.
Ycc rgb_to_ycc(std::uint32_t pixel);

// Converts decoded planes to RGB: for each pixel, with Y' = luma + 128 and the chroma sample that
// covers it, R = Y' + ((Cr x 91881) >> 16), G = Y' - ((Cb x 22554 + Cr x 46802) >> 16),
// B = Y' + ((Cb x 116130) >> 16), each clamped to 0..255. Pictures whose chroma is narrow take the
// table's 32-bit path (VideoDsp::to_rgb_narrow), any other the 64-bit one.
RgbFrame to_rgb_frame(const Planes& planes);
// The same into an existing frame (resized to 160,704 bytes), so a caller can reuse its storage.
void to_rgb_frame(const Planes& planes, RgbFrame& frame);
// The same with the given table instead of the one in use: every table gives identical bytes.
void to_rgb_frame(const Planes& planes, RgbFrame& frame, const VideoDsp& dsp);

// The table's portable 32-bit path (VideoDsp::ToRgbNarrow).
bool to_rgb_narrow_portable(const Planes& planes, RgbFrame& frame);

} // namespace marvex
