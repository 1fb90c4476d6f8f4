/*
 * Feeds sound to a playback queue one host frame at a time and decides when the device behind it
 * runs. A submit checks for an underrun, asks the rate controller for a ratio, resamples, fades,
 * appends, and then may start the device. The playing and suspended flags are kept apart, so a
 * resume restarts only what was playing before.
 */
#include "app/audio/audio_output.hpp"

namespace marvex {
namespace {

std::chrono::nanoseconds frames_to_time(std::size_t frames)
{
    // Multiplying first keeps the precision: at 44,100 Hz, 4,410 frames give exactly 100,000,000
    // ns.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(frames) * 1'000'000'000 / kOutputSampleRate);
}

} // namespace

AudioOutput::AudioOutput(std::unique_ptr<AudioQueue> queue, double volume, std::chrono::nanoseconds latency,
                         const MonotonicClock& clock)
    : m_queue(std::move(queue)), m_latency(latency), m_clock(&clock), m_resampler(volume), m_controller(latency)
{
}

void AudioOutput::submit(std::span<const std::int16_t> samples)
{
    const MonotonicClock::Time now = m_clock->now();
    if (m_last_submit && now - *m_last_submit <= m_latency) {
        m_frame_interval = now - *m_last_submit;
    }
    m_last_submit = now;
    const std::size_t queued = m_queue->queued_frames();
    // Checked before the append, which would hide that the queue had run empty.
    if (m_playing && !m_suspended && queued == 0) {
        ++m_counters.underruns;
        stop();
    }
    if (!samples.empty()) {
        if (m_queue->pending_buffers() >= kMaxPendingBuffers) {
            ++m_counters.dropped_buffers; // more than 15 pending: a gap rather than growing latency
        } else {
            // While the device is stopped the queue only grows, so its length says nothing about
            // the rate and the last correction is reused.
            const RateCorrection correction =
                m_playing ? m_controller.observe(frames_to_time(queued), now) : m_controller.correction();
            std::vector<float> converted = m_resampler.process(samples, correction.resample_ratio);
            fade_in(converted);
            m_queue->append(std::move(converted));
            if (!m_playing && !m_waiting_since) {
                m_waiting_since = now;
            }
        }
    }
    // Start now if waiting for the next host frame would pass the target.
    if (!m_playing && !m_suspended && m_waiting_since && now - *m_waiting_since + m_frame_interval > m_latency) {
        // With a 100 ms target and 40 ms between frames, sound first queued at 0 starts at 80: 80
        // + 40 passes 100, while 40 + 40 does not.
        m_queue->set_playing(true);
        m_playing = true;
        m_waiting_since.reset();
    }
}

void AudioOutput::suspend()
{
    if (!m_suspended && m_playing) {
        m_queue->set_playing(false);
    }
    m_suspended = true;
}

void AudioOutput::resume()
{
    if (!m_suspended) {
        return;
    }
    m_suspended = false;
    // The time spent paused is neither a host frame interval nor part of any sound's wait.
    m_last_submit.reset();
    if (m_waiting_since) {
        m_waiting_since = m_clock->now();
    }
    if (m_playing) {
        m_controller.restart();
        m_queue->set_playing(true);
    }
}

void AudioOutput::flush()
{
    // The suspended flag stays as it is, so a flush during a pause does not end the pause.
    m_queue->set_playing(false);
    m_queue->clear();
    m_playing = false;
    m_controller.restart();
    m_waiting_since.reset();
    m_last_submit.reset();
    m_faded_frames = 0;
}

void AudioOutput::fade_in(std::vector<float>& samples)
{
    // The count carries over between buffers, so a fade may span several; the first frame gets
    // gain 0.
    for (std::size_t i = 0; i + 1 < samples.size() && m_faded_frames < kFadeInFrames; i += 2, ++m_faded_frames) {
        const float gain = static_cast<float>(m_faded_frames) / static_cast<float>(kFadeInFrames);
        samples[i] *= gain;
        samples[i + 1] *= gain;
    }
}

void AudioOutput::stop()
{
    // Stopped, the device keeps what is queued until the next start.
    m_queue->set_playing(false);
    m_playing = false;
    m_controller.restart();
}

std::vector<float> to_float_samples(std::span<const std::int16_t> samples, double volume)
{
    std::vector<float> out;
    out.reserve(samples.size());
    for (const std::int16_t s : samples) {
        out.push_back(static_cast<float>(s / 32767.0 * volume));
    }
    return out;
}

void submit_samples(std::span<const std::int16_t> samples, std::optional<AudioOutput>& output)
{
    if (output) {
        output->submit(samples);
    }
}

} // namespace marvex
