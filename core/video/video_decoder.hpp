#pragma once
#include "core/video/ak8000/picture.hpp"
#include "core/video/decode_worker.hpp"
#include "core/video/frame.hpp"

#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace marvex {

// First-in first-out queue of decoded pictures; the decoder appends at the back.
using FrameQueue = std::deque<SharedFrame>;

enum class VideoSectorKind : std::uint8_t {
    Continue, // the payload carries the next piece of the current picture packet
    End,      // the payload carries the last piece; the packet is finished and decoded
    Reset,    // drop the partial packet and every queued frame
};

inline constexpr std::size_t kMaxPacketBytes = 0x40000; // 262,144
inline constexpr std::size_t kFrameCacheEntries = 64;

// The picture packet being gathered from video sectors: a plain value, so copying it saves the
// intake's whole state.
struct VideoIntake {
    std::vector<std::uint8_t> packet; // the pieces so far
    bool overflowed = false;          // the packet outgrew kMaxPacketBytes; it fails at its end
};

// What one video sector did to an intake.
enum class IntakeEvent : std::uint8_t {
    None,      // a piece was added, or nothing happened
    Completed, // the packet is whole (see `decodable`); the caller empties it with `clear_packet`
    Reset,     // the partial packet was dropped
};

// Takes one video sector into an intake: the one rule by which pictures are gathered, for the
// decoder and for anything that looks ahead in the sector stream.
IntakeEvent take_video_sector(VideoIntake& intake, VideoSectorKind kind, std::span<const std::uint8_t> payload);
// Whether a completed packet is decoded at all: it did not overflow, is long enough for a header
// and starts with the picture start code and format. Packets that are not count as failed.
bool decodable(const VideoIntake& intake);
// Empties the packet (keeping its storage) and clears the overflow.
void clear_packet(VideoIntake& intake);

// Everything of the decoder that decides what it outputs next: a plain value, saved and restored
// whole by snapshots.
struct VideoState {
    VideoIntake intake;
    FrameQueue queue;
    std::uint64_t failed = 0; // pictures that failed to decode
};

// Gathers picture packets from video sector payloads, decodes them (or serves them from a cache
// keyed by the packet's CRC-32, or takes them from the pictures decoded ahead) and queues the frames.
class VideoDecoder {
public:
    void push_video_sector(VideoSectorKind kind, std::span<const std::uint8_t> payload);

    FrameQueue& frame_queue() { return m_state.queue; }
    const FrameQueue& frame_queue() const { return m_state.queue; }
    std::uint64_t failed_pictures() const { return m_state.failed; }

    // Same as a `Reset` sector: packet emptied, overflow cleared, queue emptied; cache and
    // counter kept.
    void reset();

    const VideoIntake& intake() const { return m_state.intake; }
    const VideoState& state() const { return m_state; }
    // Takes a saved state; the frame cache stays (it maps packets to their pictures, whatever the state).
    void restore(VideoState state) { m_state = std::move(state); }

    // Read access for tests and diagnostics.
    std::size_t packet_size() const { return m_state.intake.packet.size(); }
    bool overflowed() const { return m_state.intake.overflowed; }
    std::size_t cache_size() const { return m_cache.size(); }
    bool cached(std::uint32_t key) const { return m_cache.contains(key); }

    // Packets found ahead in the sector stream are handed over here to be decoded early.
    DecodeWorker& ahead() { return m_ahead; }
    const DecodeWorker& ahead() const { return m_ahead; }
    // Whether a packet was decoded since the last call that had not been handed over ahead (the
    // look ahead has lost the player's path); the flag is cleared.
    bool take_ahead_miss() { return std::exchange(m_ahead_miss, false); }

private:
    void finish_packet();
    void decode_packet();

    VideoState m_state;
    // None of these is state: the cache and the pictures decoded ahead only save decoding time,
    // the planes only allocations.
    std::unordered_map<std::uint32_t, SharedFrame> m_cache;
    Planes m_planes; // reused from picture to picture
    DecodeWorker m_ahead;
    bool m_ahead_miss = false;
};

} // namespace marvex
