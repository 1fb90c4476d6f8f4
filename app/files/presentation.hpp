#pragma once
#include "core/video/frame.hpp"

#include <cstdint>
#include <vector>

namespace marvex {

inline constexpr int kPresentationWidth = 288;
inline constexpr int kPresentationHeight = 216;
inline constexpr std::size_t kPresentationPixels = 288 * 216;

// 288 x 216 pixels 0x00RRGGBB, row-major from the top: the 4:3 form of the frame buffer.
using PresentationImage = std::vector<std::uint32_t>;

// Fills `image` (resized to 288 x 216) from the frame buffer: output column x takes source column
// x * 248 / 288 (rounded down); rows are unchanged.
void stretch_to_presentation(const FrameBuffer& fb, PresentationImage& image);

} // namespace marvex
