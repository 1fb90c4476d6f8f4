#include "core/audio/xa_resample.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace marvex {
namespace {

constexpr double kOutputRate = kOutputSampleRate;

// Source position of output i: p = i x rate / 44100 in double precision, split into its whole
// part k and fraction t. The two XA rates have fixed tables, worked out once.
struct SourcePosition {
    std::uint32_t k;
    double t;
};

SourcePosition source_position(std::size_t i, double source_rate)
{
    const double p = static_cast<double>(i) * source_rate / kOutputRate;
    const auto k = static_cast<std::uint32_t>(p); // p >= 0, so truncation is floor
    return {k, p - static_cast<double>(k)};
}

std::vector<SourcePosition> position_table(std::uint32_t rate)
{
    const double source_rate = static_cast<double>(rate);
    const auto outputs = static_cast<std::size_t>(std::floor(kXaWorkSamples * kOutputRate / source_rate));
    std::vector<SourcePosition> table(outputs);
    for (std::size_t i = 0; i < outputs; ++i) {
        table[i] = source_position(i, source_rate);
    }
    return table;
}

const std::vector<SourcePosition>* fixed_table(std::uint32_t rate)
{
    static const std::vector<SourcePosition> full = position_table(37800);
    static const std::vector<SourcePosition> half = position_table(18900);
    return rate == 37800 ? &full : rate == 18900 ? &half : nullptr;
}

// An interpolated value clamped to 16 bits and truncated toward zero. It stays far inside 32
// bits, where truncating first and clamping after gives the same result.
std::int16_t to_sample(double value)
{
    const auto truncated = static_cast<std::int32_t>(value);
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(truncated, -32768, 32767));
}

} // namespace

namespace {

using Samples = std::array<double, kXaWorkSamples>;

// The outputs between two source samples (all but the last one or two), from a position table.
std::size_t interpolate_from_table(std::span<const SourcePosition> positions, const Samples& left, const Samples& right,
                                   bool mono, std::size_t count, std::int16_t* dest)
{
    std::size_t i = 0;
    if (mono) {
        for (; i < positions.size() && positions[i].k + 1 < count; ++i) {
            const std::size_t k = positions[i].k;
            const double t = positions[i].t;
            const std::int16_t sample = to_sample(left[k] * (1.0 - t) + left[k + 1] * t);
            dest[2 * i] = sample;
            dest[2 * i + 1] = sample;
        }
        return i;
    }
    for (; i < positions.size() && positions[i].k + 1 < count; ++i) {
        const std::size_t k = positions[i].k;
        const double t = positions[i].t;
        dest[2 * i] = to_sample(left[k] * (1.0 - t) + left[k + 1] * t);
        dest[2 * i + 1] = to_sample(right[k] * (1.0 - t) + right[k + 1] * t);
    }
    return i;
}

} // namespace

void resample_to_44100(const XaWorkBuffers& work, std::size_t count, std::uint32_t rate, std::vector<std::int16_t>& out)
{
    count = std::min(count, kXaWorkSamples);
    if (count == 0 || rate == 0) {
        return;
    }
    const double source_rate = static_cast<double>(rate);
    const auto outputs = static_cast<std::size_t>(std::floor(static_cast<double>(count) * kOutputRate / source_rate));
    const std::size_t base = out.size();
    out.resize(base + 2 * outputs);
    std::int16_t* dest = out.data() + base;

    // Each source sample serves up to three outputs: convert it once. A mono sector's channels
    // are the same samples, worked out once.
    Samples left;
    Samples right;
    std::copy_n(work.left.begin(), count, left.begin());
    if (!work.mono) {
        std::copy_n(work.right.begin(), count, right.begin());
    }
    const Samples& right_values = work.mono ? left : right;

    std::size_t written = 0;
    if (const std::vector<SourcePosition>* table = fixed_table(rate)) {
        const auto positions = std::span(*table).first(std::min(outputs, table->size()));
        written = interpolate_from_table(positions, left, right_values, work.mono, count, dest);
    }
    for (; written < outputs; ++written) {
        const auto [k, t] = source_position(written, source_rate);
        if (k + 1 < count) {
            dest[2 * written] = to_sample(left[k] * (1.0 - t) + left[k + 1] * t);
            dest[2 * written + 1] = to_sample(right_values[k] * (1.0 - t) + right_values[k + 1] * t);
        } else if (k < count) {
            dest[2 * written] = work.left[k];
            dest[2 * written + 1] = work.right[k];
        } else {
            break;
        }
    }
    out.resize(base + 2 * written);
}

} // namespace marvex
