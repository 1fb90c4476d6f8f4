#include "core/video/frame.hpp"

#include "core/video/x86/frame_avx2.hpp"

namespace marvex {

void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame, InstructionSet isa)
{
    if (frame.size() != kRgbFrameBytes || fb.pixels.size() != kPicturePixels) {
        return;
    }
    std::size_t i = 0;
#if MARVEX_VIDEO_AVX2
    if (usable_instruction_set(isa) == InstructionSet::Avx2) {
        i = x86::rgb_to_pixels_avx2(frame.data(), fb.pixels.data(), kPicturePixels);
    }
#endif
    for (; i < kPicturePixels; ++i) {
        fb.pixels[i] = std::uint32_t{frame[3 * i]} << 16 | std::uint32_t{frame[3 * i + 1]} << 8 | frame[3 * i + 2];
    }
}

void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame)
{
    blit_frame(fb, frame, best_instruction_set());
}

} // namespace marvex
