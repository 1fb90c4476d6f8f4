#include "app/audio/audio_resampler.hpp"

#include "core/player/host_rates.hpp"

#include <algorithm>
#include <cmath>

namespace marvex {
namespace {

constexpr int kFractionBits = 32;
constexpr std::uint64_t kOne = std::uint64_t{1} << kFractionBits;
constexpr std::size_t kChannels = kOutputChannels;

// The Catmull-Rom spline through x1 and x2 at t in [0, 1); exactly x1 at t = 0.
double catmull_rom(double x0, double x1, double x2, double x3, double t)
{
    return x1 + 0.5 * t * (x2 - x0 + t * (2.0 * x0 - 5.0 * x1 + 4.0 * x2 - x3 + t * (3.0 * (x1 - x2) + x3 - x0)));
}

} // namespace

std::vector<float> AudioResampler::process(std::span<const std::int16_t> samples, double ratio)
{
    const std::size_t frames_in = samples.size() / kChannels;
    std::vector<float> out;
    if (frames_in == 0) {
        return out;
    }
    if (m_window.empty()) {
        // The first frame also stands in for the one before it, which the spline needs.
        m_window.assign(samples.begin(), samples.begin() + kChannels);
        m_position = kOne;
    }
    m_window.insert(m_window.end(), samples.begin(),
                    samples.begin() + static_cast<std::ptrdiff_t>(frames_in * kChannels));
    const double clamped = std::clamp(std::isfinite(ratio) ? ratio : 1.0, 0.5, 2.0);
    const auto step = static_cast<std::uint64_t>(std::llround(static_cast<double>(kOne) / clamped));
    const std::size_t frames = m_window.size() / kChannels;
    out.reserve(static_cast<std::size_t>(static_cast<double>(frames_in) * clamped) * kChannels + 2 * kChannels);
    // Output at position i + t needs frames i - 1 to i + 2.
    for (std::size_t i = m_position >> kFractionBits; i + 2 < frames; i = m_position >> kFractionBits) {
        const double t = static_cast<double>(m_position & (kOne - 1)) / static_cast<double>(kOne);
        for (std::size_t c = 0; c < kChannels; ++c) {
            const std::int16_t* at = &m_window[(i - 1) * kChannels + c];
            const double y = catmull_rom(at[0], at[kChannels], at[2 * kChannels], at[3 * kChannels], t);
            out.push_back(static_cast<float>(y / 32767.0 * m_volume));
        }
        m_position += step;
    }
    // Keep frame i - 1 onwards for the next call.
    const std::size_t keep_from = (m_position >> kFractionBits) - 1;
    m_window.erase(m_window.begin(), m_window.begin() + static_cast<std::ptrdiff_t>(keep_from * kChannels));
    m_position -= static_cast<std::uint64_t>(keep_from) << kFractionBits;
    return out;
}

} // namespace marvex
