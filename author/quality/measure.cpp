/*
 * Scores decoded pictures and sound against their references. Each measure first cuts both inputs
 * to the length they share, so a shorter buffer is never read past its end. The luma measures turn
 * the shared pixels into planes of doubles, while the RGB ones work on the bytes directly; both
 * PSNRs end in the same conversion to dB. SSIM takes windowed means of the two planes, their
 * squares and their product, and combines these five values window by window before averaging.
 */
#include "author/quality/measure.hpp"

#include "core/video/colour.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace marvex::author {
namespace {

constexpr double kPeak = 255.0;
constexpr double kIdenticalDb = 99.0;

double psnr_of(double squared_error, std::size_t samples)
{
    // No samples would give 0 / 0 and no error a division by zero, so both count as identical.
    if (samples == 0 || squared_error == 0.0) {
        return kIdenticalDb;
    }
    // A mean squared error of 1 gives 10 * log10(65025), about 48.1 dB; ten times the error costs
    // 10 dB.
    return 10.0 * std::log10(kPeak * kPeak / (squared_error / static_cast<double>(samples)));
}

// The caller must make sure that the image holds at least 3 * pixels bytes, since nothing is
// checked here.
std::vector<double> luma_of(const RgbImage& image, std::size_t pixels)
{
    std::vector<double> luma(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        luma[i] = jfif::luma(image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2]);
    }
    return luma;
}

constexpr int kSsimRadius = 5; // 11 x 11 windows
constexpr double kSsimDeviation = 1.5;

// The weights are divided by their sum so that they add up to 1, which makes the windowed mean of
// a flat plane equal to its value.
std::array<double, 2 * kSsimRadius + 1> ssim_weights()
{
    std::array<double, 2 * kSsimRadius + 1> w{};
    double sum = 0.0;
    for (int i = -kSsimRadius; i <= kSsimRadius; ++i) {
        w[i + kSsimRadius] = std::exp(-(i * i) / (2.0 * kSsimDeviation * kSsimDeviation));
        sum += w[i + kSsimRadius];
    }
    for (double& v : w) {
        v /= sum;
    }
    return w;
}

// Gaussian-weighted mean of `plane` (width x height) over every window that lies inside it,
// separably: rows first, then columns. The result is (width - 10) x (height - 10).
std::vector<double> window_means(const std::vector<double>& plane, int width, int height)
{
    // Worked out once, on the first call, and shared by later ones.
    static const auto w = ssim_weights();
    const int out_w = width - 2 * kSsimRadius;
    const int out_h = height - 2 * kSsimRadius;
    // The row pass keeps the full height because the column pass reads 10 rows more than it
    // writes. A 16 x 16 plane becomes 6 x 16 here and then 6 x 6.
    std::vector<double> across(static_cast<std::size_t>(out_w) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < out_w; ++x) {
            double sum = 0.0;
            for (int k = 0; k <= 2 * kSsimRadius; ++k) {
                sum += w[k] * plane[static_cast<std::size_t>(y) * width + x + k];
            }
            across[static_cast<std::size_t>(y) * out_w + x] = sum;
        }
    }
    std::vector<double> out(static_cast<std::size_t>(out_w) * out_h);
    for (int y = 0; y < out_h; ++y) {
        for (int x = 0; x < out_w; ++x) {
            double sum = 0.0;
            for (int k = 0; k <= 2 * kSsimRadius; ++k) {
                sum += w[k] * across[static_cast<std::size_t>(y + k) * out_w + x];
            }
            out[static_cast<std::size_t>(y) * out_w + x] = sum;
        }
    }
    return out;
}

// Takes the means of x, y, x^2, y^2 and xy, and derives the variances and the covariance as the
// mean of a product less the product of the means. When x and y are the same, numerator and
// denominator agree and the result is 1. The constants keep the denominator above zero for flat
// black windows.
double ssim_term(double mx, double my, double xx, double yy, double xy)
{
    constexpr double c1 = (0.01 * kPeak) * (0.01 * kPeak);
    constexpr double c2 = (0.03 * kPeak) * (0.03 * kPeak);
    const double vx = xx - mx * mx;
    const double vy = yy - my * my;
    const double cov = xy - mx * my;
    return ((2 * mx * my + c1) * (2 * cov + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
}

// Plain (unweighted) SSIM over the whole plane, for images smaller than one window.
double whole_image_ssim(const std::vector<double>& a, const std::vector<double>& b)
{
    // Without pixels the means below would be 0 / 0.
    if (a.empty()) {
        return 1.0;
    }
    double mx = 0, my = 0, xx = 0, yy = 0, xy = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        mx += a[i];
        my += b[i];
        xx += a[i] * a[i];
        yy += b[i] * b[i];
        xy += a[i] * b[i];
    }
    const auto n = static_cast<double>(a.size());
    return ssim_term(mx / n, my / n, xx / n, yy / n, xy / n);
}

} // namespace

double luma_psnr(const RgbImage& reference, const RgbImage& decoded)
{
    const std::size_t pixels = std::min(reference.rgb.size(), decoded.rgb.size()) / 3;
    const std::vector<double> a = luma_of(reference, pixels);
    const std::vector<double> b = luma_of(decoded, pixels);
    double sum = 0.0;
    for (std::size_t i = 0; i < pixels; ++i) {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    return psnr_of(sum, pixels);
}

std::uint64_t rgb_squared_error(const RgbImage& reference, const RgbImage& decoded)
{
    const std::size_t n = std::min(reference.rgb.size(), decoded.rgb.size());
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The bytes are promoted to int, so the difference is signed and its square is at most
        // 65025.
        const int d = reference.rgb[i] - decoded.rgb[i];
        sum += static_cast<std::uint64_t>(d * d);
    }
    return sum;
}

// Here n counts bytes, not pixels, so the error is averaged over the channel values.
double rgb_psnr(const RgbImage& reference, const RgbImage& decoded)
{
    const std::size_t n = std::min(reference.rgb.size(), decoded.rgb.size());
    return psnr_of(static_cast<double>(rgb_squared_error(reference, decoded)), n);
}

double luma_ssim(const RgbImage& reference, const RgbImage& decoded)
{
    const std::size_t pixels = std::min(reference.rgb.size(), decoded.rgb.size()) / 3;
    const std::vector<double> a = luma_of(reference, pixels);
    const std::vector<double> b = luma_of(decoded, pixels);
    const int width = reference.width;
    // The height comes from the pixels both images share, not from a stored height, so the windows
    // stay inside both planes. Pixels of an unfinished last row are left out of the windows.
    const int height = width > 0 ? static_cast<int>(pixels) / width : 0;
    // A side of 11 still holds one window; a side of 10 takes the fallback.
    if (width <= 2 * kSsimRadius || height <= 2 * kSsimRadius) {
        return whole_image_ssim(a, b);
    }
    std::vector<double> aa(a.size()), bb(a.size()), ab(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        aa[i] = a[i] * a[i];
        bb[i] = b[i] * b[i];
        ab[i] = a[i] * b[i];
    }
    const auto mx = window_means(a, width, height);
    const auto my = window_means(b, width, height);
    const auto xx = window_means(aa, width, height);
    const auto yy = window_means(bb, width, height);
    const auto xy = window_means(ab, width, height);
    double sum = 0.0;
    for (std::size_t i = 0; i < mx.size(); ++i) {
        sum += ssim_term(mx[i], my[i], xx[i], yy[i], xy[i]);
    }
    return sum / static_cast<double>(mx.size());
}

double snr_db(std::span<const std::int16_t> reference, std::span<const std::int16_t> decoded)
{
    const std::size_t n = std::min(reference.size(), decoded.size());
    double signal = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Doubles are needed because a difference can reach 65535, whose square does not fit a
        // 32-bit int.
        const double r = reference[i];
        const double d = r - decoded[i];
        signal += r * r;
        noise += d * d;
    }
    // This also covers spans with no common samples, where both sums stay zero.
    if (noise == 0.0) {
        return 99.0;
    }
    return 10.0 * std::log10(signal / noise);
}

} // namespace marvex::author
