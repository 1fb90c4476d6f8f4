#include "core/video/video_decoder.hpp"

#include "core/common/crc32.hpp"
#include "core/video/structure/payload_framing.hpp"

#include <array>
#include <algorithm>

namespace marvex {
namespace {

constexpr std::size_t kMinimumPacketBytes = 44;
constexpr std::array<std::uint8_t, 3> kPacketStart{0x00, 0x80, 0x04};

bool worth_decoding(std::span<const std::uint8_t> packet)
{
    return packet.size() >= kMinimumPacketBytes && std::equal(kPacketStart.begin(), kPacketStart.end(), packet.begin());
}

} // namespace

void VideoDecoder::push_video_sector(VideoSectorKind kind, std::span<const std::uint8_t> payload)
{
    switch (kind) {
    case VideoSectorKind::Reset:
        reset();
        return;
    case VideoSectorKind::Continue:
        append_piece(picture_piece(payload));
        return;
    case VideoSectorKind::End:
        if (m_packet.empty()) {
            return; // nothing collected: not a picture, not a failure
        }
        append_piece(picture_piece(payload));
        finish_packet();
        return;
    }
}

void VideoDecoder::reset()
{
    m_packet.clear();
    m_overflowed = false;
    m_queue.clear();
}

void VideoDecoder::append_piece(std::span<const std::uint8_t> piece)
{
    if (piece.empty()) {
        return;
    }
    // Both sizes are bounded (packet <= 262,144, piece <= 2,048), so the sum cannot wrap.
    if (m_overflowed || m_packet.size() + piece.size() > kMaxPacketBytes) {
        m_overflowed = true;
        return;
    }
    m_packet.insert(m_packet.end(), piece.begin(), piece.end());
}

void VideoDecoder::finish_packet()
{
    if (!m_overflowed && worth_decoding(m_packet)) {
        decode_packet();
    } else {
        ++m_failed;
    }
    m_packet.clear(); // keeps its capacity for the next packet
    m_overflowed = false;
}

void VideoDecoder::decode_packet()
{
    const std::uint32_t key = crc32(m_packet);
    if (const auto cached = m_cache.find(key); cached != m_cache.end()) {
        m_queue.push_back(cached->second);
        return;
    }
    if (!decode_picture(m_packet, m_planes)) {
        ++m_failed;
        return;
    }
    RgbFrame frame = to_rgb_frame(m_planes);
    if (m_cache.size() >= kFrameCacheEntries) {
        m_cache.clear();
    }
    m_cache.insert_or_assign(key, frame);
    m_queue.push_back(std::move(frame));
}

} // namespace marvex
