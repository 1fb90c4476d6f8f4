/*
 * Holds one absolute deadline that start() sets, wait() sleeps to and then advances, and a stall
 * replaces.
 */
#include "app/timing/frame_pacer.hpp"

#include <algorithm>

#include <cmath>

namespace marvex {
namespace {

// Late by more than this many frame durations counts as a stall.
constexpr int kStallFrames = 2;

} // namespace

FramePacer::FramePacer(std::chrono::nanoseconds frame_duration) : m_duration(frame_duration) {}

void FramePacer::start(const MonotonicClock& clock)
{
    m_deadline = clock.now() + next_duration();
}

void FramePacer::wait(MonotonicClock& clock)
{
    if (!m_deadline) {
        start(clock);
        return;
    }
    const MonotonicClock::Time now = clock.now();
    // The limit ignores the speed: with 20 ms frames, 40 ms late keeps the schedule and 41 ms
    // starts another.
    if (now - *m_deadline > kStallFrames * m_duration) {
        ++m_restarts;
        m_deadline = now + next_duration();
        return;
    }
    clock.sleep_until(*m_deadline);
    *m_deadline += next_duration();
}

void FramePacer::set_speed(double speed)
{
    // NaN fails the comparison and infinity the finite test, so next_duration() never divides by
    // either or by zero.
    m_speed = speed > 0.0 && std::isfinite(speed) ? speed : 1.0;
}

std::chrono::nanoseconds FramePacer::next_duration() const
{
    if (m_speed == 1.0) {
        return m_duration;
    }
    // At speed 0.5 a 20 ms frame lasts 40 ms.
    return std::chrono::nanoseconds(std::llround(static_cast<double>(m_duration.count()) / m_speed));
}

std::chrono::nanoseconds frame_duration(std::uint32_t fps)
{
    return std::chrono::nanoseconds(1'000'000'000 / std::max(fps, 1u));
}

} // namespace marvex
