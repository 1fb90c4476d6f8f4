#pragma once
#include "app/timing/monotonic_clock.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace marvex {

// One host frame at `fps` frames per second, 0 counting as 1: 1,000,000,000 / max(fps, 1) nanoseconds.
std::chrono::nanoseconds frame_duration(std::uint32_t fps);

// Paces a loop to an absolute schedule: frame k ends at the schedule's start plus k frame
// durations, so a late wake-up shortens the next wait instead of pushing every later frame back,
// and the frame rate holds on average. A frame that ends more than two frame durations late (a
// stall: the window dragged, the machine busy) starts a new schedule from then, so the frames
// missed in the stall are not run back to back.
class FramePacer {
public:
    explicit FramePacer(std::chrono::nanoseconds frame_duration);

    // Begins a schedule whose first frame ends one frame duration from now.
    void start(const MonotonicClock& clock);
    // Sleeps until the current frame's end (not at all once it has passed), then schedules the
    // next frame. The first call on a pacer that was not started only starts it.
    void wait(MonotonicClock& clock);
    // The following frames last the frame duration divided by `speed`: 1 keeps the rate, below 1
    // is slower. Values that are not positive count as 1.
    void set_speed(double speed);

    bool started() const { return m_deadline.has_value(); }
    // Schedules begun again after a stall.
    std::uint64_t restarts() const { return m_restarts; }

private:
    std::chrono::nanoseconds next_duration() const;

    std::chrono::nanoseconds m_duration;
    double m_speed = 1.0;
    std::optional<MonotonicClock::Time> m_deadline; // end of the current frame
    std::uint64_t m_restarts = 0;
};

} // namespace marvex
