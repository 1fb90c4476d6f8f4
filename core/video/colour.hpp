#pragma once
// Decoded planes to RGB: the full-range (JFIF) YCbCr matrix in integer arithmetic, the one
// conversion the player shows and the disc author measures with.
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

} // namespace jfif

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
