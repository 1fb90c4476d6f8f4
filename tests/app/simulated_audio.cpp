/*
 * Plays its queue lazily, with no thread. Each call of the AudioQueue interface first runs
 * catch_up(), which plays the periods that have ended on the simulated clock with the queue and
 * playing state they had, and only then reads or changes that state. The plain getters do not
 * catch up, so after advancing the clock a queue call must come before reading them.
 */
#include "tests/app/simulated_audio.hpp"

namespace marvex::test {

SimulatedDevice::SimulatedDevice(const SimulatedClock& clock, double clock_ratio, std::size_t period)
    : m_clock(clock), m_start(clock.now()),
      m_period_ns(static_cast<double>(period) * 1e9 / (kOutputSampleRate * clock_ratio)), m_period(period)
{
}

std::size_t SimulatedDevice::pending_buffers()
{
    catch_up();
    return m_buffers.size();
}

std::size_t SimulatedDevice::queued_frames()
{
    catch_up();
    return m_queued_samples / kOutputChannels;
}

void SimulatedDevice::append(std::vector<float> samples)
{
    catch_up();
    if (!samples.empty()) {
        m_queued_samples += samples.size();
        m_buffers.push_back(std::move(samples));
    }
}

void SimulatedDevice::set_playing(bool playing)
{
    catch_up();
    m_playing = playing;
}

void SimulatedDevice::clear()
{
    catch_up();
    m_buffers.clear();
    m_front_taken = 0;
    m_queued_samples = 0;
}

void SimulatedDevice::catch_up()
{
    const double elapsed = static_cast<double>((m_clock.now() - m_start).count());
    // The end of each period is worked out from the period count, so the fraction in m_period_ns
    // does not add up to a drift.
    while (static_cast<double>(m_periods + 1) * m_period_ns <= elapsed) {
        play_period();
        ++m_periods;
    }
}

void SimulatedDevice::play_period()
{
    std::size_t wanted = m_period * kOutputChannels;
    if (m_playing) {
        if (m_queued_samples < wanted) {
            ++m_short_periods;
        }
        while (wanted > 0 && !m_buffers.empty()) {
            const std::vector<float>& front = m_buffers.front();
            const std::size_t n = std::min(wanted, front.size() - m_front_taken);
            m_played.insert(m_played.end(), front.begin() + static_cast<std::ptrdiff_t>(m_front_taken),
                            front.begin() + static_cast<std::ptrdiff_t>(m_front_taken + n));
            m_front_taken += n;
            m_queued_samples -= n;
            wanted -= n;
            if (m_front_taken == front.size()) {
                m_buffers.pop_front();
                m_front_taken = 0;
            }
        }
    }
    // What the queue could not fill: the whole period while stopped.
    m_played.insert(m_played.end(), wanted, 0.0f);
}

} // namespace marvex::test
