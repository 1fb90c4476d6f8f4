/*
 * Resamples a rectangle of an RGB picture in two passes, columns first and rows second. For each
 * axis a list of source pixels and weights is worked out once per output position, so the
 * filtering loops only multiply and add. Samples pass through a table into linear light, stay as
 * floats between the passes, and are rounded to bytes once, at the very end.
 */
#include "author/image/scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace marvex::author {
namespace {

// The source pixels one output pixel takes, with their weights (which add up to 1).
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Taps for each of `count` output pixels covering [start, start + length) of a source axis of
// `size` pixels.
std::vector<Taps> axis_taps(double start, double length, int count, int size)
{
    std::vector<Taps> taps(static_cast<std::size_t>(count));
    // Source pixels per output pixel: 1 or more averages areas, less than 1 interpolates. The two
    // axes are decided separately, so one may shrink while the other grows.
    const double step = length / count;
    for (int o = 0; o < count; ++o) {
        Taps& t = taps[static_cast<std::size_t>(o)];
        if (step >= 1.0) {
            // Area: the overlap of [a, b) with each source pixel [i, i + 1).
            const double a = start + o * step;
            const double b = a + step;
            // With start 0, length 10 and 4 outputs the step is 2.5: output 1 covers [2.5, 5), so
            // pixels 2, 3 and 4 get weights 0.2, 0.4 and 0.4. The end is exclusive, hence ceil(b)
            // - 1.
            t.first = std::clamp(static_cast<int>(std::floor(a)), 0, size - 1);
            const int last = std::clamp(static_cast<int>(std::ceil(b)) - 1, t.first, size - 1);
            for (int i = t.first; i <= last; ++i) {
                const double overlap = std::min(b, i + 1.0) - std::max(a, static_cast<double>(i));
                t.weights.push_back(static_cast<float>(std::max(overlap, 0.0) / step));
            }
        } else {
            // Linear: between the pixel centres either side of the output pixel's centre.
            const double centre = start + (o + 0.5) * step - 0.5;
            const double left = std::floor(centre);
            const auto frac = static_cast<float>(centre - left);
            const int i0 = std::clamp(static_cast<int>(left), 0, size - 1);
            const int i1 = std::clamp(static_cast<int>(left) + 1, 0, size - 1);
            t.first = std::min(i0, i1);
            // At the picture's edge both neighbours clamp to the same pixel, which then takes the
            // whole weight; output 0 of that doubling, at -0.25, is such a case.
            t.weights = i0 == i1 ? std::vector<float>{1.0f} : std::vector<float>{1.0f - frac, frac};
        }
    }
    return taps;
}

// The sRGB decoding curve for each byte value; values 0 to 10 fall on its straight part.
std::array<float, 256> linear_table()
{
    std::array<float, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const double c = v / 255.0;
        table[static_cast<std::size_t>(v)] =
            static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return table;
}

// Clamping comes first because summed float weights can land slightly outside 0..1, and the result
// must fit a byte. A linear 0.5, halfway between black and white, becomes 188 rather than 128.
std::uint8_t to_srgb(float linear)
{
    const double c = std::clamp(static_cast<double>(linear), 0.0, 1.0);
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

} // namespace

RgbImage scale_region(const RgbImage& image, const SourceRegion& region, int width, int height)
{
    static const std::array<float, 256> kLinear = linear_table();
    const std::vector<Taps> across = axis_taps(region.x, region.width, width, image.width);
    const std::vector<Taps> down = axis_taps(region.y, region.height, height, image.height);
    // Tap positions never decrease down the picture, so the first and last output rows bound the
    // source rows needed. Both sizes must be at least 1, since front() and back() need an element.
    const int top = down.front().first;
    const int bottom = std::min(image.height, down.back().first + static_cast<int>(down.back().weights.size()));
    // Across first, over the rows any output row takes: rows x width x 3 linear values.
    std::vector<float> rows(static_cast<std::size_t>(bottom - top) * width * 3);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* src = &image.rgb[static_cast<std::size_t>(y) * image.width * 3];
        float* dst = &rows[static_cast<std::size_t>(y - top) * width * 3];
        for (int x = 0; x < width; ++x) {
            const Taps& t = across[static_cast<std::size_t>(x)];
            std::array<float, 3> sum{};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const std::uint8_t* p = src + (static_cast<std::size_t>(t.first) + k) * 3;
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += t.weights[k] * kLinear[p[c]];
                }
            }
            std::copy(sum.begin(), sum.end(), dst + static_cast<std::size_t>(x) * 3);
        }
    }
    RgbImage out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        const Taps& t = down[static_cast<std::size_t>(y)];
        for (int i = 0; i < width * 3; ++i) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                // The buffer starts at source row `top`, so tap positions are shifted by it. The
                // three channels share the vertical weights, which lets `i` run over samples
                // instead of pixels.
                sum += t.weights[k] * rows[(static_cast<std::size_t>(t.first - top) + k) * width * 3 + i];
            }
            out.rgb[static_cast<std::size_t>(y) * width * 3 + i] = to_srgb(sum);
        }
    }
    return out;
}

} // namespace marvex::author
