#include "author/quality/measure.hpp"

#include <algorithm>
#include <cmath>

namespace marvex::author {

double luma_psnr(const RgbImage& reference, const RgbImage& decoded)
{
    const std::size_t pixels = std::min(reference.rgb.size(), decoded.rgb.size()) / 3;
    double sum = 0.0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const auto luma = [&](const RgbImage& img) {
            return 0.299 * img.rgb[3 * i] + 0.587 * img.rgb[3 * i + 1] + 0.114 * img.rgb[3 * i + 2];
        };
        const double d = luma(reference) - luma(decoded);
        sum += d * d;
    }
    if (pixels == 0 || sum == 0.0) {
        return 99.0;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(pixels)));
}

double snr_db(std::span<const std::int16_t> reference, std::span<const std::int16_t> decoded)
{
    const std::size_t n = std::min(reference.size(), decoded.size());
    double signal = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = reference[i];
        const double d = r - decoded[i];
        signal += r * r;
        noise += d * d;
    }
    if (noise == 0.0) {
        return 99.0;
    }
    return 10.0 * std::log10(signal / noise);
}

} // namespace marvex::author
