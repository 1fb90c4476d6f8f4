#include "app/audio/audio_rate_control.hpp"

#include <algorithm>

namespace marvex {
namespace {

using Seconds = std::chrono::duration<double>;

// Time constant of the lead filter, seconds.
constexpr double kLeadTimeConstant = 0.5;
// Proportional gain: the whole resampling range for a lead 10 ms off its target.
constexpr double kProportional = 0.5;
// Integral gain kProportional^2 / 4: critically damped, settling in about ten seconds.
constexpr double kIntegral = kProportional * kProportional / 4;
// Correction beyond the resampling range that still does not slow host frames.
constexpr double kPacingDeadZone = 0.01;
// Observations further apart than this count as this far apart (a long wait adds nothing).
constexpr double kMaxStep = 1.0;

constexpr double kLowest = -(kMaxResampleDeviation + kPacingDeadZone + kMaxSlowdown);
constexpr double kHighest = kMaxResampleDeviation;

} // namespace

RateController::RateController(std::chrono::nanoseconds target) : m_target(Seconds(target).count()) {}

void RateController::restart()
{
    m_lead.reset();
    m_last_time.reset();
}

RateCorrection RateController::observe(std::chrono::nanoseconds lead, MonotonicClock::Time now)
{
    const double seconds = Seconds(lead).count();
    double step = 0.0;
    if (m_last_time && now > *m_last_time) {
        step = std::min(Seconds(now - *m_last_time).count(), kMaxStep);
    }
    m_last_time = now;
    m_lead = m_lead ? *m_lead + std::min(1.0, step / kLeadTimeConstant) * (seconds - *m_lead) : seconds;

    // Positive error: too little queued, produce faster.
    const double error = m_target - *m_lead;
    const double wanted = kProportional * error + m_integral;
    const double total = std::clamp(wanted, kLowest, kHighest);
    // The integral stops while the output is pinned at a limit and the error pushes further.
    const bool pinned = (wanted >= kHighest && error > 0) || (wanted <= kLowest && error < 0);
    if (!pinned) {
        m_integral = std::clamp(m_integral + kIntegral * error * step, kLowest, kHighest);
    }
    m_correction.resample_ratio = 1.0 + std::clamp(total, -kMaxResampleDeviation, kMaxResampleDeviation);
    m_correction.frame_speed = 1.0 + std::min(0.0, total + kMaxResampleDeviation + kPacingDeadZone);
    return m_correction;
}

} // namespace marvex
