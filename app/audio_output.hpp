#pragma once
#include "player/player.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace marvex {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;
// At most this many appended buffers may be waiting or playing.
inline constexpr std::size_t kMaxPendingBuffers = 16;

// A playback queue that plays appended buffers (float, stereo interleaved, 44,100 Hz) one after
// another on the audio device.
class AudioQueue {
public:
    virtual ~AudioQueue() = default;
    // Appended buffers that have not been taken by the device yet (wholly or in part).
    virtual std::size_t pending_buffers() = 0;
    virtual void append(std::vector<float> samples) = 0;
};

// The opened default output device with its queue and the master volume factor (volume / 100).
struct AudioOutput {
    std::unique_ptr<AudioQueue> queue;
    double volume = 1.0;
};

// Opens the default output device, unless `volume` is 0 (then nothing is touched). On failure logs
// the warning "audio unavailable: {}" and returns none.
std::optional<AudioOutput> init_audio(std::uint8_t volume);

// One pass: every sample s becomes s / 32767.0 times the volume factor, without clamping.
std::vector<float> to_float_samples(std::span<const std::int16_t> samples, double volume);

// Appends one host frame's samples as one buffer; nothing when there is no output or no sample,
// and the whole frame is dropped while more than 15 buffers are pending.
void submit_samples(std::span<const std::int16_t> samples, std::optional<AudioOutput>& output);

// Takes the player's samples (every host frame, whether audio plays or not) and submits them.
inline void submit_audio(Player& player, std::optional<AudioOutput>& output)
{
    const std::vector<std::int16_t> samples = player.take_audio_samples();
    submit_samples(samples, output);
}

} // namespace marvex
