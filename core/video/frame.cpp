#include "core/video/frame.hpp"

namespace marvex {

void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame)
{
    if (frame.size() != kRgbFrameBytes || fb.pixels.size() != kPicturePixels) {
        return;
    }
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        fb.pixels[i] = std::uint32_t{frame[3 * i]} << 16 | std::uint32_t{frame[3 * i + 1]} << 8 | frame[3 * i + 2];
    }
}

} // namespace marvex
