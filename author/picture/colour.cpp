#include "author/picture/colour.hpp"

#include <algorithm>

namespace marvex::author {
namespace {

std::uint8_t clamp_byte(std::int64_t v)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

} // namespace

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
    RgbImage image{kLumaWidth, kLumaHeight, std::vector<std::uint8_t>(kLumaWidth * kLumaHeight * 3)};
    for (int y = 0; y < kLumaHeight; ++y) {
        for (int x = 0; x < kLumaWidth; ++x) {
            const int at = y * kLumaWidth + x;
            const std::int64_t luma = std::int64_t{planes.luma[at]} + 128;
            const std::int64_t cb = planes.cb[(y / 2) * kChromaWidth + x / 2];
            const std::int64_t cr = planes.cr[(y / 2) * kChromaWidth + x / 2];
            image.rgb[3 * at] = clamp_byte(luma + ((cr * 91881) >> 16));
            image.rgb[3 * at + 1] = clamp_byte(luma - ((cb * 22554 + cr * 46802) >> 16));
            image.rgb[3 * at + 2] = clamp_byte(luma + ((cb * 116130) >> 16));
        }
    }
    return image;
}

} // namespace marvex::author
