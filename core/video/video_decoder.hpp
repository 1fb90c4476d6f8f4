#pragma once
#include "core/video/ak8000/picture.hpp"
#include "core/video/frame.hpp"

#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace marvex {

// First-in first-out queue of decoded pictures; the decoder appends at the back.
using FrameQueue = std::deque<RgbFrame>;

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

// Everything of the decoder that decides what it outputs next: a plain value, saved and restored
// whole by snapshots.
struct VideoState {
    VideoIntake intake;
    FrameQueue queue;
    std::uint64_t failed = 0; // pictures that failed to decode
};

// Gathers picture packets from video sector payloads, decodes them (or serves them from a cache
// keyed by the packet's CRC-32) and queues the frames.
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

private:
    void append_piece(std::span<const std::uint8_t> piece);
    void finish_packet();
    void decode_packet();

    VideoState m_state;
    // Neither is state: the cache only saves decoding time, the planes only allocations.
    std::unordered_map<std::uint32_t, RgbFrame> m_cache;
    Planes m_planes; // reused from picture to picture
};

} // namespace marvex
