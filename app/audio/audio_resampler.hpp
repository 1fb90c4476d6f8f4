#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace marvex {

// Turns the player's 16-bit stereo samples into the audio device's float samples (s / 32767.0
// times the volume, no clamping) while stretching them by a ratio close to 1: output frames per
// input frame. The stream is continuous across calls: four-point cubic (Catmull-Rom)
// interpolation at a 32.32 fixed-point position, so the two newest input frames wait for the next
// call. At a ratio of exactly 1 from the start, every output sample is its input sample.
class AudioResampler {
public:
    explicit AudioResampler(double volume) : m_volume(volume) {}

    // The converted frames of `samples` (stereo interleaved; a trailing odd value is ignored) at
    // `ratio` output frames per input frame (taken within 0.5 to 2).
    std::vector<float> process(std::span<const std::int16_t> samples, double ratio);

    double volume() const { return m_volume; }

private:
    double m_volume;
    std::vector<std::int16_t> m_window; // input frames not used up yet, stereo interleaved
    std::uint64_t m_position = 0;       // in m_window, frames, 32.32 fixed point
};

} // namespace marvex
