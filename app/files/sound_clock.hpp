#pragma once
#include "core/player/host_rates.hpp"

#include <cstdint>

namespace marvex {

// Keeps the exported sound in step with the exported pictures, as a listener of the window hears
// it: the window plays each host frame's sound as soon as it is produced, and silence while there
// is none.
//
// The rule. Counts are 16-bit sample values of both channels, like the DONE line's
// `audio_samples`; one host frame of pictures lasts 1/30 s, 2,940 values at 44,100 Hz stereo.
// After host frame i (0-based) the pictures last P = (i + 1) x 2,940 values and the WAV holds W
// values, this host frame's samples from the player included. When W is more than 0.2 s (17,640
// values) short of P, the sound has run dry: silence brings W up to P. From then on every host
// frame without sound adds the silence that brings W up to P again, so the next sound starts with
// its own host frame's picture. Sound that keeps coming at its normal rate trails P only by the
// delay of its first sector plus the jitter of the reading rhythm (at most 0.07 s on the sample
// disc) and gets no silence. Nothing is ever cut: sound that comes faster than real time runs
// ahead of P. So W never trails P by more than 0.2 s, and taking the silence out gives the
// player's samples back in order.
class SoundClock {
public:
    static constexpr std::uint64_t kValuesPerHostFrame = kOutputSampleRate / kHostFramesPerSecond * kOutputChannels;
    static constexpr std::uint64_t kMaxLag = kOutputSampleRate / 5 * kOutputChannels; // 0.2 s

    // Called once per host frame with the number of values the player produced in it (already
    // written); returns the number of silent values to write after them.
    std::uint64_t silence_after_host_frame(std::uint64_t player_values);

    // Values written so far (the player's and the silence) and pictures so far.
    std::uint64_t written() const { return m_written; }
    std::uint64_t host_frames() const { return m_host_frames; }

private:
    std::uint64_t m_written = 0;
    std::uint64_t m_host_frames = 0;
    bool m_dry = false; // the last host frame ended in added silence
};

} // namespace marvex
