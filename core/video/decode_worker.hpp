#pragma once
// The decode worker: a second thread that decodes pictures ahead of the player. A picture is a
// function of its packet's bytes alone, so a packet found ahead in the sector stream can be decoded
// early; when the player's own intake completes the same packet, it takes the finished picture
// instead of decoding it. What the player shows never depends on the thread timing: a packet that
// was not handed over ahead, or whose decoding has not started, is decoded by the player itself, and
// one being decoded is waited for.
#include "core/common/result.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/frame.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace marvex {

// A decoded picture, or why its packet failed to decode.
using DecodedPicture = Result<RgbFrame, PictureError>;

// Decodes a picture packet and converts it to RGB, with `planes` as working storage.
DecodedPicture decode_to_frame(std::span<const std::uint8_t> packet, Planes& planes);

class DecodeWorker {
public:
    // The player's lookahead reader hands over no more packets while this many are handed over and
    // not yet taken. The worker and a player that finds its own packet being decoded both take
    // waiting packets, so a dense run of pictures keeps both busy only with a few in reserve: six
    // cut a headless run of 456 photographs from 33.9 to 32.3 ms (1.56 to 1.64 processors busy,
    // the same CPU time), for at most six packets (1.5 MB) held.
    static constexpr std::size_t kMaxPending = 6;

    DecodeWorker() = default;
    // Neither the worker nor the packets are part of a copy or a move: a new object takes only the
    // setting and starts its own worker when first given a packet; an assigned-to object keeps its
    // setting and its worker and forgets its packets.
    DecodeWorker(const DecodeWorker& other) : m_enabled(other.m_enabled) {}
    DecodeWorker(DecodeWorker&& other) noexcept : m_enabled(other.m_enabled) {}
    DecodeWorker& operator=(const DecodeWorker&);
    DecodeWorker& operator=(DecodeWorker&&) noexcept;
    ~DecodeWorker();

    // Whether packets are decoded ahead at all: on for a machine with two or more hardware threads
    // (on by default), off with one, or when turned off. Turning it off forgets every packet.
    bool enabled() const { return m_enabled; }
    void set_enabled(bool on);

    // Hands over a packet found ahead, with its key (CRC-32). Ignored when not enabled.
    void submit(std::uint32_t key, std::vector<std::uint8_t> packet);
    // The picture of `packet` if it was handed over: finished by the worker, decoded here when the
    // worker had not started it, or waited for. Packets handed over before it are dropped (the
    // player has passed them). None when it was never handed over.
    std::optional<DecodedPicture> take(std::uint32_t key, std::span<const std::uint8_t> packet, Planes& planes);
    // The key a packet with exactly these bytes was handed over with, if one is pending: the
    // player's intake takes it instead of computing the packet's CRC-32 again.
    std::optional<std::uint32_t> key_of(std::span<const std::uint8_t> packet) const;
    // Packets handed over and not yet taken or dropped.
    std::size_t pending() const;
    // Forgets every packet handed over (a picture being decoded finishes unseen).
    void drop();

private:
    enum class JobState : std::uint8_t { Waiting, Running, Done };
    struct Job {
        std::uint32_t key = 0;
        std::vector<std::uint8_t> packet;
        JobState state = JobState::Waiting;
        std::optional<DecodedPicture> picture;
    };
    using JobPtr = std::shared_ptr<Job>;

    // Two or more hardware threads, asked once per process.
    static bool enabled_by_default();
    // The job handed over with exactly these bytes (the lock held).
    std::deque<JobPtr>::const_iterator find_packet(std::span<const std::uint8_t> packet) const;
    // The first job no one has started (the lock held).
    std::deque<JobPtr>::iterator first_waiting();
    // Decodes a waiting job with the lock released (held on entry and on return) and wakes
    // whoever waits for it.
    void run(JobPtr job, std::unique_lock<std::mutex>& lock, Planes& planes);
    void start_worker();
    void stop_worker();
    void work();

    bool m_enabled = enabled_by_default();
    mutable std::mutex m_mutex;
    std::condition_variable m_work_ready; // a job is waiting, or the worker is to stop
    std::condition_variable m_job_done;
    std::deque<JobPtr> m_jobs; // in the order handed over; a job leaves when taken or dropped
    bool m_stopping = false;
    std::thread m_worker; // started with the first job
};

} // namespace marvex
