#include "core/video/decode_worker.hpp"

#include "core/video/colour.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace marvex {

DecodedPicture decode_to_frame(std::span<const std::uint8_t> packet, Planes& planes)
{
    if (auto decoded = decode_picture(packet, planes); !decoded) {
        return fail(decoded.error());
    }
    return to_rgb_frame(planes);
}

bool DecodeWorker::enabled_by_default()
{
    static const bool two_or_more = std::thread::hardware_concurrency() >= 2;
    return two_or_more;
}

DecodeWorker& DecodeWorker::operator=(const DecodeWorker&)
{
    drop();
    return *this;
}

DecodeWorker& DecodeWorker::operator=(DecodeWorker&&) noexcept
{
    drop();
    return *this;
}

DecodeWorker::~DecodeWorker()
{
    stop_worker();
}

void DecodeWorker::set_enabled(bool on)
{
    if (!on) {
        drop();
    }
    m_enabled = on;
}

void DecodeWorker::submit(std::uint32_t key, std::vector<std::uint8_t> packet)
{
    if (!m_enabled) {
        return;
    }
    if (!m_worker.joinable()) {
        start_worker();
        if (!m_worker.joinable()) {
            return; // no thread to be had: the player decodes everything itself
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        auto job = std::make_shared<Job>();
        job->key = key;
        job->packet = std::move(packet);
        m_jobs.push_back(std::move(job));
    }
    m_work_ready.notify_one();
}

std::optional<DecodedPicture> DecodeWorker::take(std::uint32_t key, std::span<const std::uint8_t> packet,
                                                 Planes& planes)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto found = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const JobPtr& job) {
            // The iterator form: the web build's standard library has no std::ranges::equal.
            return job->key == key && std::equal(job->packet.begin(), job->packet.end(), packet.begin(), packet.end());
        });
        if (found == m_jobs.end()) {
            return std::nullopt;
        }
        const JobPtr job = *found;
        m_jobs.erase(m_jobs.begin(), found + 1); // this one and those the player went past
        switch (job->state) {
        case JobState::Done:
            return std::move(*job->picture);
        case JobState::Waiting:
            // Not started: decoding it here is as quick as waiting for the worker to start it.
            lock.unlock();
            return decode_to_frame(packet, planes);
        case JobState::Running:
            break;
        }
        // The worker is on it. Rather than wait idle, decode a later waiting packet meanwhile; with
        // none left, wait. Either way the job goes back in front to be found again.
        m_jobs.push_front(job);
        const auto later = first_waiting();
        if (later == m_jobs.end()) {
            m_job_done.wait(lock, [&] { return job->state == JobState::Done; });
            continue;
        }
        run(*later, lock, planes);
    }
}

std::deque<DecodeWorker::JobPtr>::const_iterator DecodeWorker::find_packet(std::span<const std::uint8_t> packet) const
{
    return std::find_if(m_jobs.begin(), m_jobs.end(), [&](const JobPtr& job) {
        return job->packet.size() == packet.size() && std::equal(packet.begin(), packet.end(), job->packet.begin());
    });
}

std::optional<std::uint32_t> DecodeWorker::key_of(std::span<const std::uint8_t> packet) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = find_packet(packet);
    if (found == m_jobs.end()) {
        return std::nullopt;
    }
    return (*found)->key;
}

std::size_t DecodeWorker::pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

void DecodeWorker::drop()
{
    const std::lock_guard lock(m_mutex);
    m_jobs.clear();
}

void DecodeWorker::start_worker()
{
    m_stopping = false;
    try {
        m_worker = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        m_enabled = false;
    }
}

void DecodeWorker::stop_worker()
{
    if (!m_worker.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_work_ready.notify_one();
    m_worker.join();
}

void DecodeWorker::work()
{
    Planes planes; // the worker's own working storage, reused from picture to picture
    std::unique_lock lock(m_mutex);
    for (;;) {
        JobPtr job;
        m_work_ready.wait(lock, [&] {
            if (m_stopping) {
                return true;
            }
            const auto waiting = first_waiting();
            if (waiting == m_jobs.end()) {
                return false;
            }
            job = *waiting;
            return true;
        });
        if (m_stopping) {
            return;
        }
        run(job, lock, planes);
    }
}

std::deque<DecodeWorker::JobPtr>::iterator DecodeWorker::first_waiting()
{
    return std::find_if(m_jobs.begin(), m_jobs.end(),
                        [](const JobPtr& job) { return job->state == JobState::Waiting; });
}

// `job` is a copy on purpose: the lock is let go while it decodes, and the queue may drop its entry.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void DecodeWorker::run(JobPtr job, std::unique_lock<std::mutex>& lock, Planes& planes)
{
    job->state = JobState::Running;
    lock.unlock();
    DecodedPicture picture = decode_to_frame(job->packet, planes);
    lock.lock();
    job->picture = std::move(picture);
    job->state = JobState::Done;
    m_job_done.notify_all();
}

} // namespace marvex
