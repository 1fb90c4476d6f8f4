// Routing of one sector by its subheader and marker byte: pictures to the video decoder, sound to
// the XA decoder, commands to the interpreter, everything else dropped.
#include "core/player/player.hpp"

#include "core/common/xa_sector.hpp"

#include <algorithm>

namespace marvex {
namespace {

using namespace xa;

enum class SectorClass : std::uint8_t {
    Audio,
    PictureData,
    PictureEnd,
    VideoReset,
    Command,
    Dropped,
};

// A 2,048-byte F3 sector whose bytes 3 to 2047 are all 0xFF only pads the stream.
bool is_filler(std::span<const std::uint8_t> payload)
{
    return payload.size() == 2048 &&
           std::all_of(payload.begin() + 3, payload.end(), [](std::uint8_t b) { return b == 0xFF; });
}

SectorClass classify(const SectorPacket& packet)
{
    if ((packet.submode & kSubmodeAudio) != 0) {
        return SectorClass::Audio;
    }
    if (packet.channel == 0 && (packet.submode & kSubmodeData) != 0 && !packet.payload.empty()) {
        switch (packet.payload[0]) {
        case kMarkerPictureData:
            return SectorClass::PictureData;
        case kMarkerVideoReset:
            return is_filler(packet.payload) ? SectorClass::Dropped : SectorClass::VideoReset;
        case kMarkerPictureEnd:
            return (packet.submode & kSubmodeEndOfRecord) != 0 ? SectorClass::Command : SectorClass::PictureEnd;
        default:
            return SectorClass::Dropped;
        }
    }
    if (packet.file == kFilePictureData) {
        return SectorClass::PictureData;
    }
    if (packet.file == kFileAudio) {
        return SectorClass::Audio;
    }
    return SectorClass::Dropped;
}

} // namespace

bool Player::route_sector(const SectorPacket& packet)
{
    if ((packet.submode & kSubmodeEndOfFile) != 0 && packet.file != 0) {
        m_end_reached = true;
    }
    switch (classify(packet)) {
    case SectorClass::Audio:
        ++m_audio_sec;
        if (packet.payload.size() >= kXaSoundBytes) {
            decode_xa_sector(packet.payload, packet.coding, m_adpcm_history, m_audio_samples);
        }
        return false;
    case SectorClass::PictureData:
        ++m_video_sec;
        m_video.push_video_sector(VideoSectorKind::Continue, packet.payload);
        return false;
    case SectorClass::PictureEnd:
        m_video.push_video_sector(VideoSectorKind::End, packet.payload);
        return false;
    case SectorClass::VideoReset:
        m_video.push_video_sector(VideoSectorKind::Reset, {});
        return false;
    case SectorClass::Command:
        ++m_interactive;
        m_video.push_video_sector(VideoSectorKind::End, packet.payload);
        present_newest_frame();
        return execute_command(packet);
    case SectorClass::Dropped:
        return false;
    }
    return false;
}

// A command sector shows the picture decoded last at once; older queued pictures are skipped.
void Player::present_newest_frame()
{
    FrameQueue& queue = m_video.frame_queue();
    if (queue.empty()) {
        return;
    }
    RgbFrame newest = std::move(queue.back());
    queue.clear();
    blit_frame(m_fb, newest);
    ++m_frames;
}

} // namespace marvex
