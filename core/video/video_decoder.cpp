/*
 * Gathers picture packets from video sectors and turns each finished one into a frame at the back
 * of the queue. A sector passes through take_video_sector, which changes only the intake and
 * reports an event; push_video_sector acts on that event. On completion the packet is checked,
 * then looked up by its key in the cache, then among the pictures decoded ahead, and only then
 * decoded on the spot. The intake is emptied after each completed packet, whether or not it gave a
 * picture.
 */
#include "core/video/video_decoder.hpp"

#include "core/common/crc32.hpp"
#include "core/video/structure/payload_framing.hpp"

namespace marvex {
namespace {

constexpr std::size_t kMinimumPacketBytes = 44;
// The first three bytes of a picture packet: the 19-bit start code and the 5-bit format.
constexpr std::uint32_t kPacketStart = kPictureStartCode << kPictureFormatBits | kPictureFormat; // 00 80 04

bool worth_decoding(std::span<const std::uint8_t> packet)
{
    // The size test comes first, so the three indexed bytes exist.
    return packet.size() >= kMinimumPacketBytes &&
           (std::uint32_t{packet[0]} << 16 | std::uint32_t{packet[1]} << 8 | packet[2]) == kPacketStart;
}

void append_piece(VideoIntake& intake, std::span<const std::uint8_t> piece)
{
    if (piece.empty()) {
        return;
    }
    // Both sizes are bounded (packet <= 262,144, piece <= 2,048), so the sum cannot wrap.
    if (intake.overflowed || intake.packet.size() + piece.size() > kMaxPacketBytes) {
        // The flag stays set until clear_packet, so a later, smaller piece that would fit is
        // dropped too and the packet never has a gap. For example, 262,000 + 2,047 bytes exceeds
        // 262,144 and sets it.
        intake.overflowed = true;
        return;
    }
    intake.packet.insert(intake.packet.end(), piece.begin(), piece.end());
}

} // namespace

IntakeEvent take_video_sector(VideoIntake& intake, VideoSectorKind kind, std::span<const std::uint8_t> payload)
{
    switch (kind) {
    case VideoSectorKind::Reset:
        clear_packet(intake);
        return IntakeEvent::Reset;
    case VideoSectorKind::Continue:
        append_piece(intake, picture_piece(payload));
        return IntakeEvent::None;
    case VideoSectorKind::End:
        if (intake.packet.empty()) {
            // The End sector's own piece is dropped here as well.
            return IntakeEvent::None; // nothing collected: not a picture, not a failure
        }
        append_piece(intake, picture_piece(payload));
        return IntakeEvent::Completed;
    }
    return IntakeEvent::None;
}

bool decodable(const VideoIntake& intake)
{
    return !intake.overflowed && worth_decoding(intake.packet);
}

void clear_packet(VideoIntake& intake)
{
    intake.packet.clear(); // keeps its capacity for the next packet
    intake.overflowed = false;
}

void VideoDecoder::push_video_sector(VideoSectorKind kind, std::span<const std::uint8_t> payload)
{
    switch (take_video_sector(m_state.intake, kind, payload)) {
    case IntakeEvent::Reset:
        m_state.queue.clear();
        return;
    case IntakeEvent::Completed:
        finish_packet();
        return;
    case IntakeEvent::None:
        return;
    }
}

void VideoDecoder::reset()
{
    clear_packet(m_state.intake);
    m_state.queue.clear();
}

void VideoDecoder::finish_packet()
{
    if (decodable(m_state.intake)) {
        decode_packet();
    } else {
        ++m_state.failed;
    }
    // Must come last, since decode_packet reads the packet from the intake.
    clear_packet(m_state.intake);
}

void VideoDecoder::decode_packet()
{
    // A packet handed over ahead comes with the CRC-32 the look ahead computed.
    const std::optional<std::uint32_t> ahead_key = m_ahead.key_of(m_state.intake.packet);
    const std::uint32_t key = ahead_key ? *ahead_key : crc32(m_state.intake.packet);
    if (const auto cached = m_cache.find(key); cached != m_cache.end()) {
        m_state.queue.push_back(cached->second);
        return;
    }
    std::optional<DecodedPicture> picture = m_ahead.take(key, m_state.intake.packet, m_planes);
    if (!picture) {
        // Set even if the decoding below fails; a cache hit returns earlier and leaves it alone.
        m_ahead_miss = true;
        picture = decode_to_frame(m_state.intake.packet, m_planes);
    }
    if (!*picture) {
        // Failures are not cached, so a repeated bad packet counts again.
        ++m_state.failed;
        return;
    }
    SharedFrame frame(std::move(**picture));
    // A full cache is emptied whole, so it never exceeds 64 entries.
    if (m_cache.size() >= kFrameCacheEntries) {
        m_cache.clear();
    }
    m_cache.insert_or_assign(key, frame);
    m_state.queue.push_back(std::move(frame));
}

} // namespace marvex
