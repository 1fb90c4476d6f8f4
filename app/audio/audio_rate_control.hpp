#pragma once
#include "app/timing/monotonic_clock.hpp"

#include <chrono>
#include <optional>

namespace marvex {

// How the output side keeps pace with the audio device.
struct RateCorrection {
    // Output frames per player frame (the resampling of the sound): within kMaxResampleDeviation of 1.
    double resample_ratio = 1.0;
    // Host frame rate factor: 1, or below 1 while the device's clock runs slower than the
    // resampling can follow (the loop then waits for the device); at least 1 - kMaxSlowdown.
    double frame_speed = 1.0;
};

// The sound may be stretched or shrunk by at most 0.5 %: a pitch change that nobody hears.
inline constexpr double kMaxResampleDeviation = 0.005;
// Host frames may be slowed by at most a quarter for a slow device.
inline constexpr double kMaxSlowdown = 0.25;

// Keeps the sound queued ahead of the audio device (the lead) at a target, by dynamic rate
// control: each time new sound arrives, the lead the device still held is filtered (half a second
// time constant, which smooths the bursts of one disc sector's sound) and a proportional-integral
// controller turns the filtered lead's distance from the target into a correction of the
// production rate. Up to 0.5 % of it goes to resampling; the integral learns how far the device's
// clock is from the system clock. What goes beyond the resampling by more than a further 1 % slows
// the host frames: a device clock far slower than the system clock (the integral gets there in
// seconds) or a lead far above the target. Ordinary clocks, and the lead a little off as after a
// start, leave the frame rate exact.
class RateController {
public:
    explicit RateController(std::chrono::nanoseconds target);

    // A new run of sound after a start, a pause or an underrun: the filtered lead starts again
    // from the next observation; what was learnt about the device's clock is kept.
    void restart();
    // The device held `lead` of sound when new sound arrived at `now`; returns the correction
    // for that sound and what follows.
    RateCorrection observe(std::chrono::nanoseconds lead, MonotonicClock::Time now);
    RateCorrection correction() const { return m_correction; }

private:
    double m_target;                                 // seconds
    std::optional<double> m_lead;                    // filtered lead, seconds
    std::optional<MonotonicClock::Time> m_last_time; // of the previous observation
    double m_integral = 0.0;
    RateCorrection m_correction;
};

} // namespace marvex
