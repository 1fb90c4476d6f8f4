#pragma once
#include <cstdint>
#include <vector>

namespace marvex::author {

// 16-bit PCM sound, channels interleaved (left first).
struct PcmAudio {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / static_cast<std::size_t>(channels); }
};

// Mixes down to mono (average) or duplicates mono to stereo; other counts are left as they are.
PcmAudio convert_channels(const PcmAudio& in, int channels);

// Resamples with libsoxr (its high-quality setting: a linear-phase band-limited filter, no dither);
// the result has the source's duration in frames of the new rate, rounded.
PcmAudio resample(const PcmAudio& in, int rate);

} // namespace marvex::author
