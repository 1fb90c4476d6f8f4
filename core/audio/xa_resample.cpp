#include "audio/xa_resample.hpp"

#include <algorithm>
#include <cmath>

namespace marvex {
namespace {

constexpr double kOutputRate = 44100.0;

std::int16_t to_sample(double value)
{
    // The cast truncates toward zero, after clamping to the 16-bit range.
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

void resample_to_44100(const XaWorkBuffers& work, std::size_t count, std::uint32_t rate,
                       std::vector<std::int16_t>& out)
{
    if (count == 0 || rate == 0) {
        return;
    }
    const double source_rate = static_cast<double>(rate);
    const auto outputs = static_cast<std::size_t>(std::floor(static_cast<double>(count) * kOutputRate / source_rate));
    out.reserve(out.size() + 2 * outputs);
    for (std::size_t i = 0; i < outputs; ++i) {
        const double p = static_cast<double>(i) * source_rate / kOutputRate;
        const auto k = static_cast<std::size_t>(std::floor(p));
        if (k + 1 < count) {
            const double t = p - static_cast<double>(k);
            const double left = work.left[k] * (1.0 - t) + work.left[k + 1] * t;
            const double right = work.right[k] * (1.0 - t) + work.right[k + 1] * t;
            out.push_back(to_sample(left));
            out.push_back(to_sample(right));
        } else if (k < count) {
            out.push_back(work.left[k]);
            out.push_back(work.right[k]);
        } else {
            break;
        }
    }
}

} // namespace marvex
