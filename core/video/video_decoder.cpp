#include "core/video/video_decoder.hpp"

#include "core/common/crc32.hpp"
#include "core/video/colour.hpp"
#include "core/video/structure/payload_framing.hpp"

namespace marvex {
namespace {

constexpr std::size_t kMinimumPacketBytes = 44;
// The first three bytes of a picture packet: the 19-bit start code and the 5-bit format.
constexpr std::uint32_t kPacketStart = kPictureStartCode << kPictureFormatBits | kPictureFormat; // 00 80 04

bool worth_decoding(std::span<const std::uint8_t> packet)
{
    return packet.size() >= kMinimumPacketBytes &&
           (std::uint32_t{packet[0]} << 16 | std::uint32_t{packet[1]} << 8 | packet[2]) == kPacketStart;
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
        if (m_state.intake.packet.empty()) {
            return; // nothing collected: not a picture, not a failure
        }
        append_piece(picture_piece(payload));
        finish_packet();
        return;
    }
}

void VideoDecoder::reset()
{
    m_state.intake.packet.clear();
    m_state.intake.overflowed = false;
    m_state.queue.clear();
}

void VideoDecoder::append_piece(std::span<const std::uint8_t> piece)
{
    if (piece.empty()) {
        return;
    }
    // Both sizes are bounded (packet <= 262,144, piece <= 2,048), so the sum cannot wrap.
    if (m_state.intake.overflowed || m_state.intake.packet.size() + piece.size() > kMaxPacketBytes) {
        m_state.intake.overflowed = true;
        return;
    }
    m_state.intake.packet.insert(m_state.intake.packet.end(), piece.begin(), piece.end());
}

void VideoDecoder::finish_packet()
{
    if (!m_state.intake.overflowed && worth_decoding(m_state.intake.packet)) {
        decode_packet();
    } else {
        ++m_state.failed;
    }
    m_state.intake.packet.clear(); // keeps its capacity for the next packet
    m_state.intake.overflowed = false;
}

void VideoDecoder::decode_packet()
{
    const std::uint32_t key = crc32(m_state.intake.packet);
    if (const auto cached = m_cache.find(key); cached != m_cache.end()) {
        m_state.queue.push_back(cached->second);
        return;
    }
    if (!decode_picture(m_state.intake.packet, m_planes)) {
        ++m_state.failed;
        return;
    }
    RgbFrame frame = to_rgb_frame(m_planes);
    if (m_cache.size() >= kFrameCacheEntries) {
        m_cache.clear();
    }
    m_cache.insert_or_assign(key, frame);
    m_state.queue.push_back(std::move(frame));
}

} // namespace marvex
