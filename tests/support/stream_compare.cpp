#include "tests/support/stream_compare.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace marvex::test {
namespace {

constexpr std::size_t kBlock = 64;          // played frames fitted at once
constexpr std::size_t kMinBlock = 8;        // shortest block a misfit is narrowed down to
constexpr double kSearch = 3.0;             // frames either side of the predicted position
constexpr double kSearchStep = 1.0 / 8.0;   // fraction of a frame
constexpr double kTolerance = 0.02;         // residual energy over signal energy that still matches
constexpr std::size_t kSilenceSlack = 3;    // frames a silent run may exceed the sent silence by
constexpr int kMaxSearches = 16;            // whole-stream searches before the rest counts as unmatched
constexpr std::size_t kSearchBlock = 256;   // played frames a whole-stream search looks for
constexpr std::size_t kMinSearchBlock = 32; // fewer are not searched for

struct Frames {
    std::span<const float> samples;
    std::size_t size() const { return samples.size() / 2; }
    float at(std::size_t frame, std::size_t channel) const { return samples[frame * 2 + channel]; }
    bool silent(std::size_t frame) const { return at(frame, 0) == 0.0f && at(frame, 1) == 0.0f; }
    // Linear interpolation at a fractional frame position, 0 outside.
    double sample(double position, std::size_t channel) const
    {
        if (position < 0.0 || position > static_cast<double>(size() - 1)) {
            return 0.0;
        }
        const auto k = static_cast<std::size_t>(position);
        const double t = position - static_cast<double>(k);
        const double a = at(k, channel);
        return k + 1 < size() ? a + t * (at(k + 1, channel) - a) : a;
    }
};

// Residual over energy of played frames [from, from + count) against sent frames from `position`,
// advancing by `step` per frame.
double misfit(const Frames& played, std::size_t from, std::size_t count, const Frames& sent, double position,
              double step)
{
    double residual = 0.0;
    double energy = 0.0;
    for (std::size_t b = 0; b < count; ++b) {
        for (std::size_t c = 0; c < 2; ++c) {
            const double d = played.at(from + b, c);
            const double s = sent.sample(position + static_cast<double>(b) * step, c);
            residual += (d - s) * (d - s);
            energy += d * d + s * s;
        }
    }
    return energy > 0.0 ? residual / energy : (residual > 0.0 ? 1.0 : 0.0);
}

struct Fit {
    double position = 0.0;
    double misfit = std::numeric_limits<double>::infinity();
};

Fit best_fit(const Frames& played, std::size_t from, std::size_t count, const Frames& sent, double low, double high,
             double step_between, double step)
{
    Fit best;
    for (double x = low; x <= high; x += step_between) {
        const double m = misfit(played, from, count, sent, x, step);
        if (m < best.misfit) {
            best = {x, m};
        }
    }
    return best;
}

// The sent sound searched for the block in whole frames outwards from `hint` (the first place
// that fits well ends the search, else the best place anywhere), then refined.
Fit search_everywhere(const Frames& played, std::size_t from, std::size_t count, const Frames& sent, double hint)
{
    if (sent.size() < count) {
        return {};
    }
    const auto last = static_cast<std::ptrdiff_t>(sent.size() - count);
    const auto centre = std::clamp(static_cast<std::ptrdiff_t>(std::lround(hint)), std::ptrdiff_t{0}, last);
    Fit coarse;
    for (std::ptrdiff_t d = 0; d <= last && coarse.misfit > kTolerance / 4; ++d) {
        for (const std::ptrdiff_t k : {centre + d, centre - d}) {
            if (k < 0 || k > last || (d == 0 && k != centre)) {
                continue;
            }
            const double m = misfit(played, from, count, sent, static_cast<double>(k), 1.0);
            if (m < coarse.misfit) {
                coarse = {static_cast<double>(k), m};
            }
        }
    }
    return best_fit(played, from, count, sent, coarse.position - 1.0, coarse.position + 1.0, kSearchStep, 1.0);
}

std::size_t silent_run(const Frames& frames, std::size_t from)
{
    std::size_t n = 0;
    while (from + n < frames.size() && frames.silent(from + n)) {
        ++n;
    }
    return n;
}

std::size_t sound_run(const Frames& frames, std::size_t from, std::size_t limit)
{
    std::size_t n = 0;
    while (n < limit && from + n < frames.size() && !frames.silent(from + n)) {
        ++n;
    }
    return n;
}

} // namespace

StreamComparison compare_streams(std::span<const float> played_samples, std::span<const float> sent_samples)
{
    const Frames played{played_samples};
    const Frames sent{sent_samples};
    StreamComparison r;
    std::size_t j = silent_run(played, 0); // the device's silence before the sound began
    std::optional<double> position;        // sent position of played frame j
    double step = 1.0;                     // sent frames per played frame
    int searches = 0;
    while (j < played.size()) {
        const std::size_t quiet = silent_run(played, j);
        if (quiet > 0) {
            if (j + quiet == played.size()) {
                break; // silence after the sound ended
            }
            const double p = position.value_or(0.0);
            const std::size_t expected = p < 0.0 ? 0 : silent_run(sent, static_cast<std::size_t>(std::lround(p)));
            if (quiet > expected + kSilenceSlack) {
                ++r.gaps;
                r.gap_frames += quiet - expected;
                position = p + static_cast<double>(expected) * step;
            } else {
                position = p + static_cast<double>(quiet) * step;
            }
            j += quiet;
            continue;
        }
        std::size_t n = sound_run(played, j, kBlock);
        Fit fit;
        if (position) {
            // A block that does not fit where expected is shortened first: a fault inside it
            // should not take the frames before it along.
            for (;; n /= 2) {
                // Whole frames first, then an eighth of a frame around the best.
                const Fit coarse = best_fit(played, j, n, sent, *position - kSearch, *position + kSearch, 1.0, step);
                fit = best_fit(played, j, n, sent, coarse.position - 1.0, coarse.position + 1.0, kSearchStep, step);
                if (fit.misfit <= kTolerance || n <= kMinBlock) {
                    break;
                }
            }
        }
        if (fit.misfit > kTolerance) {
            // The short block that does not fit holds a fault: find where the sound after it
            // comes from, with a block long enough to be sure.
            const std::size_t after = position ? j + n : j;
            const std::size_t length = sound_run(played, after, kSearchBlock);
            const double expected_at = position ? *position + static_cast<double>(n) * step : 0.0;
            const Fit found = searches < kMaxSearches && length >= kMinSearchBlock
                                  ? search_everywhere(played, after, length, sent, expected_at)
                                  : Fit{};
            ++searches;
            if (found.misfit > kTolerance || !position) {
                if (found.misfit <= kTolerance) {
                    position = found.position; // the first sound found: the stream starts here
                    continue;
                }
                r.unmatched_frames += n; // not from the sent sound: the sent position stays
                j += n;
                continue;
            }
            const double jump = found.position - expected_at;
            if (std::abs(jump) <= static_cast<double>(n)) {
                r.unmatched_frames += n; // inserted, the sound goes on where it was
            } else {
                (jump > 0 ? r.skipped_frames : r.repeated_frames) +=
                    static_cast<std::size_t>(std::lround(std::abs(jump)));
                r.matched_frames += n;
            }
            position = found.position;
            j = after;
            continue;
        }
        if (n >= kBlock / 2) {
            // Follow the stretch: a block that lands late means fewer sent frames per played one.
            step = std::clamp(step + 0.5 * (fit.position - *position) / static_cast<double>(n), 0.985, 1.015);
        }
        r.matched_frames += n;
        position = fit.position + static_cast<double>(n) * step;
        j += n;
    }
    r.sent_position = position.value_or(0.0);
    return r;
}

} // namespace marvex::test
