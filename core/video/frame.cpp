/*
 * Packs R, G, B bytes into one 32-bit word per pixel, through the table of routines given by the
 * caller or by video_dsp().
 */
#include "core/video/frame.hpp"

#include "core/video/video_dsp.hpp"

namespace marvex {

void rgb_to_pixels_portable(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        out[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    }
}

void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame, const VideoDsp& dsp)
{
    // The table's routine gets bare pointers and one pixel count, so both lengths must match here.
    if (frame.size() != kRgbFrameBytes || fb.pixels.size() != kPicturePixels) {
        return;
    }
    dsp.rgb_to_pixels(frame.data(), fb.pixels.data(), kPicturePixels);
}

void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame)
{
    blit_frame(fb, frame, video_dsp());
}

} // namespace marvex
