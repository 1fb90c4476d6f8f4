#pragma once
#include "core/video/ak8000/picture.hpp"
#include "core/video/frame.hpp"

#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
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

// Gathers picture packets from video sector payloads, decodes them (or serves them from a cache
// keyed by the packet's CRC-32) and queues the frames.
class VideoDecoder {
public:
    void push_video_sector(VideoSectorKind kind, std::span<const std::uint8_t> payload);

    FrameQueue& frame_queue() { return m_queue; }
    const FrameQueue& frame_queue() const { return m_queue; }
    std::uint64_t failed_pictures() const { return m_failed; }

    // Same as a `Reset` sector: packet emptied, overflow cleared, queue emptied; cache and
    // counter kept.
    void reset();

    const VideoIntake& intake() const { return m_intake; }

    // Read access for tests and diagnostics.
    std::size_t packet_size() const { return m_intake.packet.size(); }
    bool overflowed() const { return m_intake.overflowed; }
    std::size_t cache_size() const { return m_cache.size(); }

private:
    void append_piece(std::span<const std::uint8_t> piece);
    void finish_packet();
    void decode_packet();

    VideoIntake m_intake;
    FrameQueue m_queue;
    std::uint64_t m_failed = 0;
    // Neither is state: the cache only saves decoding time, the planes only allocations.
    std::unordered_map<std::uint32_t, RgbFrame> m_cache;
    Planes m_planes; // reused from picture to picture
};

} // namespace marvex
