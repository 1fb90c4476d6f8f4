/*
 * Converts between 8-bit RGB pictures and the codec's planes: the forward direction computes JFIF
 * luma and averaged chroma in unrounded doubles, and the way back hands decoded planes to the
 * player's to_rgb_frame.
 */
#include "author/picture/colour.hpp"

#include "core/video/colour.hpp"

namespace marvex::author {

SourcePlanes rgb_to_planes(const RgbImage& image)
{
    SourcePlanes planes;
    rgb_to_planes(image, planes);
    return planes;
}

// Pixels are read by index for the fixed 248 x 216 size, without looking at the image's own
// dimensions, so the caller has to check them first, as encode_picture does.
void rgb_to_planes(const RgbImage& image, SourcePlanes& planes)
{
    const auto channel = [&](int i, int k) { return static_cast<double>(image.rgb[3 * i + k]); };
    const auto cb_of = [&](int i) { return jfif::blue_difference(channel(i, 0), channel(i, 1), channel(i, 2)); };
    const auto cr_of = [&](int i) { return jfif::red_difference(channel(i, 0), channel(i, 1), channel(i, 2)); };
    planes.luma.resize(kLumaWidth * kLumaHeight);
    planes.cb.resize(kChromaWidth * kChromaHeight);
    planes.cr.resize(kChromaWidth * kChromaHeight);
    for (int i = 0; i < kLumaWidth * kLumaHeight; ++i) {
        planes.luma[i] = jfif::luma(channel(i, 0), channel(i, 1), channel(i, 2)) - 128.0;
    }
    for (int y = 0; y < kChromaHeight; ++y) {
        for (int x = 0; x < kChromaWidth; ++x) {
            // For chroma sample x = 3, y = 1 this is 2 * 248 + 6 = 502, and the pixels averaged
            // are 502, 503, 750 and 751.
            const int top = 2 * y * kLumaWidth + 2 * x;
            const int bottom = top + kLumaWidth;
            const int at = y * kChromaWidth + x;
            planes.cb[at] = (cb_of(top) + cb_of(top + 1) + cb_of(bottom) + cb_of(bottom + 1)) / 4.0;
            planes.cr[at] = (cr_of(top) + cr_of(top + 1) + cr_of(bottom) + cr_of(bottom + 1)) / 4.0;
        }
    }
}

RgbImage planes_to_rgb(const DecodedPlanes& planes)
{
    return RgbImage{kLumaWidth, kLumaHeight, to_rgb_frame(planes)};
}

} // namespace marvex::author
