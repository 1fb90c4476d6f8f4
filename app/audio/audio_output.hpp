#pragma once
#include "app/audio/audio_rate_control.hpp"
#include "app/audio/audio_resampler.hpp"
#include "app/timing/monotonic_clock.hpp"
#include "core/player/host_rates.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace marvex {

// At most this many appended buffers may be waiting or playing.
inline constexpr std::size_t kMaxPendingBuffers = 16;

// The audio device's playback queue: it plays appended buffers (float, stereo interleaved,
// 44,100 Hz) one after another while it is playing, and silence while it is stopped (it starts
// stopped).
class AudioQueue {
public:
    virtual ~AudioQueue() = default;
    // Appended buffers that have not been taken by the device yet (wholly or in part).
    virtual std::size_t pending_buffers() = 0;
    // Sample frames appended and not yet taken by the device.
    virtual std::size_t queued_frames() = 0;
    virtual void append(std::vector<float> samples) = 0;
    virtual void set_playing(bool playing) = 0;
    // Drops every appended buffer that the device has not taken yet.
    virtual void clear() = 0;
};

// What happened to the sound so far.
struct AudioCounters {
    std::uint64_t underruns = 0;       // the device ran dry while playing (a gap; sound restarts)
    std::uint64_t dropped_buffers = 0; // host frames of sound dropped at the queue limit
};

// The opened output device with the sound's timing. Sound starts at the last host frame before
// its first sample has waited the latency target in the queue, and again so after every underrun
// (a pause in the disc's sound, a stall), so it always plays about that far behind the picture.
// While it plays, the rate controller keeps the lead at the target, resampling by at most 0.5 %
// and, for a device much slower than the system clock, asking the loop for slower host frames.
// The 16-buffer limit stays the upper bound.
class AudioOutput {
public:
    AudioOutput(std::unique_ptr<AudioQueue> queue, double volume, std::chrono::nanoseconds latency,
                const MonotonicClock& clock);

    // One host frame: `samples` (stereo interleaved, possibly none) go to the queue unless 16
    // buffers are pending; then the device starts when the sound has waited long enough.
    void submit(std::span<const std::int16_t> samples);

    // Pause: the device stops where it is and keeps what is queued; nothing starts it until resume.
    void suspend();
    // Goes on after suspend: the device plays again if it played before, and the timing starts anew.
    void resume();
    // Drops the queued sound and stops the device (fast-forward, a loaded state): the next sound
    // starts again once it has waited the latency target, as at the start, rising from silence over
    // its first kFadeInFrames so that the restart does not click.
    void flush();

    double volume() const { return m_resampler.volume(); }
    bool playing() const { return m_playing; }
    // The host frame rate factor that keeps pace with the device (1 while no sound plays).
    double frame_speed() const { return m_playing ? m_controller.correction().frame_speed : 1.0; }
    const AudioCounters& counters() const { return m_counters; }
    AudioQueue& queue() { return *m_queue; }

    static constexpr std::size_t kFadeInFrames = kOutputSampleRate / 100; // 10 ms

private:
    void stop();
    void fade_in(std::vector<float>& samples);

    std::unique_ptr<AudioQueue> m_queue;
    std::chrono::nanoseconds m_latency;
    const MonotonicClock* m_clock;
    AudioResampler m_resampler;
    RateController m_controller;
    bool m_playing = false;
    bool m_suspended = false;
    std::optional<MonotonicClock::Time> m_waiting_since; // first sample queued while stopped
    std::optional<MonotonicClock::Time> m_last_submit;
    std::chrono::nanoseconds m_frame_interval{0}; // between host frames, stalls left out
    std::size_t m_faded_frames = kFadeInFrames;   // of the fade-in after a flush; all done at first
    AudioCounters m_counters;
};

// One pass: every sample s becomes s / 32767.0 times the volume factor, without clamping.
std::vector<float> to_float_samples(std::span<const std::int16_t> samples, double volume);

// Hands one host frame's samples to the output; nothing without an output.
void submit_samples(std::span<const std::int16_t> samples, std::optional<AudioOutput>& output);

} // namespace marvex
