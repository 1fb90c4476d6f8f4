#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace marvex {

inline constexpr std::size_t kXaWorkSamples = 4096;

// The sound the decoder hands out: stereo, interleaved (left, right), at 44,100 Hz.
inline constexpr std::uint32_t kOutputSampleRate = 44100;
inline constexpr std::uint32_t kOutputChannels = 2;

// Per-sector decoded samples: left (channel 0) and right (channel 1), zero at first. A mono
// sector fills both with the same samples.
struct XaWorkBuffers {
    std::array<std::int16_t, kXaWorkSamples> left{};
    std::array<std::int16_t, kXaWorkSamples> right{};
    bool mono = false; // both buffers hold the same samples: the resampler works them out once
};

// Linear resampling of the first `count` samples of each channel from `rate` (37,800 or 18,900)
// to 44,100 Hz, appended to `out` as interleaved (left, right) pairs. Every sector starts again at
// source position 0; nothing carries over.
void resample_to_44100(const XaWorkBuffers& work, std::size_t count, std::uint32_t rate,
                       std::vector<std::int16_t>& out);

} // namespace marvex
