#include "author/picture/chroma_fit.hpp"

#include "core/video/colour.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace marvex::author {
namespace {

// Each channel as luma + 128 + kCbTo * Cb + kCrTo * Cr (R, G, B): the conversion the player uses.
constexpr std::array<double, 3> kCbTo{0.0, -jfif::kCbToGReal, jfif::kCbToBReal};
constexpr std::array<double, 3> kCrTo{jfif::kCrToRReal, -jfif::kCrToGReal, 0.0};
constexpr double kChromaLimit = 128.0;
constexpr int kRounds = 3;

struct Cell {
    std::array<double, 4> luma;                  // luma + 128 of the four pixels
    std::array<std::array<double, 3>, 4> source; // their R, G, B
};

double channel(const Cell& cell, int pixel, int k, double cb, double cr)
{
    return cell.luma[pixel] + kCbTo[k] * cb + kCrTo[k] * cr;
}

double cell_error(const Cell& cell, double cb, double cr)
{
    double sum = 0.0;
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 3; ++k) {
            const double d = std::clamp(channel(cell, p, k, cb, cr), 0.0, 255.0) - cell.source[p][k];
            sum += d * d;
        }
    }
    return sum;
}

// One least-squares step on the channels that are not clamped where the source is clamped too
// (those are already exact and stay so); returns false when too few channels are left to fit both.
bool fit_step(const Cell& cell, double& cb, double& cr)
{
    double aa = 0, ab = 0, bb = 0, ar = 0, br = 0;
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 3; ++k) {
            const double v = channel(cell, p, k, cb, cr);
            const double s = cell.source[p][k];
            if ((v <= 0.0 && s <= 0.0) || (v >= 255.0 && s >= 255.0)) {
                continue;
            }
            const double target = s - cell.luma[p]; // what kCbTo * Cb + kCrTo * Cr should be
            aa += kCbTo[k] * kCbTo[k];
            ab += kCbTo[k] * kCrTo[k];
            bb += kCrTo[k] * kCrTo[k];
            ar += kCbTo[k] * target;
            br += kCrTo[k] * target;
        }
    }
    const double det = aa * bb - ab * ab;
    if (det < 1e-6) {
        return false;
    }
    cb = std::clamp((ar * bb - br * ab) / det, -kChromaLimit, kChromaLimit);
    cr = std::clamp((br * aa - ar * ab) / det, -kChromaLimit, kChromaLimit);
    return true;
}

template <class Sample> void fit_cells(const RgbImage& image, const std::vector<Sample>& luma, SourcePlanes& planes)
{
    for (int y = 0; y < kChromaHeight; ++y) {
        for (int x = 0; x < kChromaWidth; ++x) {
            Cell cell{};
            for (int p = 0; p < 4; ++p) {
                const int at = (2 * y + p / 2) * kLumaWidth + 2 * x + p % 2;
                cell.luma[p] = static_cast<double>(luma[at]) + 128.0;
                for (int k = 0; k < 3; ++k) {
                    cell.source[p][k] = image.rgb[3 * at + k];
                }
            }
            const int at = y * kChromaWidth + x;
            double best_cb = planes.cb[at];
            double best_cr = planes.cr[at];
            double best = cell_error(cell, best_cb, best_cr);
            double cb = best_cb;
            double cr = best_cr;
            for (int round = 0; round < kRounds && fit_step(cell, cb, cr); ++round) {
                const double error = cell_error(cell, cb, cr);
                if (error >= best) {
                    break;
                }
                best = error;
                best_cb = cb;
                best_cr = cr;
            }
            planes.cb[at] = best_cb;
            planes.cr[at] = best_cr;
        }
    }
}

} // namespace

void fit_chroma(const RgbImage& image, const std::vector<double>& luma, SourcePlanes& planes)
{
    fit_cells(image, luma, planes);
}

void fit_chroma(const RgbImage& image, const std::vector<std::int32_t>& luma, SourcePlanes& planes)
{
    fit_cells(image, luma, planes);
}

} // namespace marvex::author
