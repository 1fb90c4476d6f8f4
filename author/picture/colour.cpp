#include "author/picture/colour.hpp"

#include "core/video/colour.hpp"

namespace marvex::author {

SourcePlanes rgb_to_planes(const RgbImage& image)
{
    SourcePlanes planes;
    std::vector<double> cb_full(kLumaWidth * kLumaHeight);
    std::vector<double> cr_full(kLumaWidth * kLumaHeight);
    for (int i = 0; i < kLumaWidth * kLumaHeight; ++i) {
        const double r = image.rgb[3 * i];
        const double g = image.rgb[3 * i + 1];
        const double b = image.rgb[3 * i + 2];
        planes.luma[i] = 0.299 * r + 0.587 * g + 0.114 * b - 128.0;
        cb_full[i] = -0.168736 * r - 0.331264 * g + 0.5 * b;
        cr_full[i] = 0.5 * r - 0.418688 * g - 0.081312 * b;
    }
    for (int y = 0; y < kChromaHeight; ++y) {
        for (int x = 0; x < kChromaWidth; ++x) {
            const int top = 2 * y * kLumaWidth + 2 * x;
            const int bottom = top + kLumaWidth;
            const int at = y * kChromaWidth + x;
            planes.cb[at] = (cb_full[top] + cb_full[top + 1] + cb_full[bottom] + cb_full[bottom + 1]) / 4.0;
            planes.cr[at] = (cr_full[top] + cr_full[top + 1] + cr_full[bottom] + cr_full[bottom + 1]) / 4.0;
        }
    }
    return planes;
}

RgbImage planes_to_rgb(const DecodedPlanes& planes)
{
    return RgbImage{kLumaWidth, kLumaHeight, to_rgb_frame(planes)};
}

} // namespace marvex::author
