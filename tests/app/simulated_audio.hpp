#pragma once
// A simulated clock and audio device, so the sound's timing can be tested without a real clock.
#include "app/audio/audio_output.hpp"
#include "app/timing/monotonic_clock.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace marvex::test {

// Time moves only when told to; sleeping moves it to the wake-up time.
class SimulatedClock final : public MonotonicClock {
public:
    Time now() const override { return m_now; }
    void sleep_until(Time when) override { m_now = std::max(m_now, when); }
    void advance(std::chrono::nanoseconds by) { m_now += by; }

private:
    Time m_now{std::chrono::seconds(1)};
};

// An audio device with its own clock, `clock_ratio` times as fast as the simulated clock: every
// period it takes `period` frames from its queue while playing (padding a short queue with
// silence) and plays silence while stopped. It records what it plays.
class SimulatedDevice final : public AudioQueue {
public:
    explicit SimulatedDevice(const SimulatedClock& clock, double clock_ratio = 1.0, std::size_t period = 1024);

    std::size_t pending_buffers() override;
    std::size_t queued_frames() override;
    void append(std::vector<float> samples) override;
    void set_playing(bool playing) override;
    void clear() override;

    bool playing() const { return m_playing; }
    const std::vector<float>& played() const { return m_played; }
    // Periods that found less than a period queued while playing: each is a gap in the sound.
    std::size_t short_periods() const { return m_short_periods; }

private:
    void catch_up();
    void play_period();

    const SimulatedClock& m_clock;
    MonotonicClock::Time m_start;
    double m_period_ns;
    std::size_t m_period;
    std::size_t m_periods = 0; // periods played so far
    bool m_playing = false;
    std::deque<std::vector<float>> m_buffers;
    std::size_t m_front_taken = 0; // samples already taken from the front buffer
    std::size_t m_queued_samples = 0;
    std::vector<float> m_played;
    std::size_t m_short_periods = 0;
};

} // namespace marvex::test
