/*
 * Synthesises interleaved stereo samples, left then right, from a gliding sine, filtered noise and
 * a small constant offset per channel. The filter and phase states carry over from frame to frame,
 * so the sound has no seams.
 */
#include "tests/support/test_sound.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace marvex::test {

std::vector<std::int16_t> wandering_sound(std::size_t frames, unsigned seed)
{
    std::minstd_rand random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    constexpr double kRate = 44100.0;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    std::vector<std::int16_t> out;
    out.reserve(frames * 2);
    double phase[2] = {0.0, 1.0};
    double smooth[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        for (int c = 0; c < 2; ++c) {
            // Each channel glides at its own pace; the noise is low-passed twice (about 1 kHz).
            const double frequency = 400.0 + 200.0 * std::sin(kTwoPi * t * (c == 0 ? 0.13 : 0.21) + c);
            // Adding up phase steps keeps the wave continuous while the frequency changes;
            // computing it from time times frequency would bend the pitch.
            phase[c] += kTwoPi * frequency / kRate;
            smooth[c][0] += 0.15 * (noise(random) - smooth[c][0]);
            smooth[c][1] += 0.15 * (smooth[c][0] - smooth[c][1]);
            // The filtered noise stays within -1 to 1, so the peak is at most 7000 + 20000 + 300 =
            // 27300 and the clamp does not distort.
            const double value = 7000.0 * std::sin(phase[c]) + 20000.0 * smooth[c][1] + (c == 0 ? 300.0 : -300.0);
            out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0))));
        }
    }
    return out;
}

} // namespace marvex::test
