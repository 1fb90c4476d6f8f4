/*
 * Decides from a sector's subheader and first payload byte what kind of sector it is, and what
 * that kind means to the video decoder. The functions keep no state, so a sector gets the same
 * answer whenever it is asked about.
 */
#include "core/player/routing.hpp"

#include "core/common/xa_sector.hpp"

#include <algorithm>

namespace marvex {
namespace {

using namespace xa;

// A 2,048-byte F3 sector whose bytes 3 to 2047 are all 0xFF only pads the stream.
bool is_filler(std::span<const std::uint8_t> payload)
{
    // The size is compared first; it also guarantees that skipping three bytes stays inside the
    // payload.
    return payload.size() == kForm1Bytes &&
           std::all_of(payload.begin() + 3, payload.end(), [](std::uint8_t b) { return b == 0xFF; });
}

} // namespace

SectorClass classify_sector(const SectorPacket& packet)
{
    // The audio bit outranks channel, file number and marker.
    if ((packet.submode & kSubmodeAudio) != 0) {
        return SectorClass::Audio;
    }
    // On channel 0 the marker byte decides alone: an unknown marker is dropped even if the file
    // number would have matched below.
    if (packet.channel == 0 && (packet.submode & kSubmodeData) != 0 && !packet.payload.empty()) {
        switch (packet.payload[0]) {
        case kMarkerPictureData:
            return SectorClass::PictureData;
        case kMarkerVideoReset:
            return is_filler(packet.payload) ? SectorClass::Dropped : SectorClass::VideoReset;
        case kMarkerPictureEnd:
            // The same marker ends a picture either way; the end-of-record bit adds a command to
            // it.
            return (packet.submode & kSubmodeEndOfRecord) != 0 ? SectorClass::Command : SectorClass::PictureEnd;
        default:
            return SectorClass::Dropped;
        }
    }
    // Sectors that the marker test did not cover are sorted by file number.
    if (packet.file == kFilePictureData) {
        return SectorClass::PictureData;
    }
    if (packet.file == kFileAudio) {
        return SectorClass::Audio;
    }
    return SectorClass::Dropped;
}

std::optional<VideoSectorKind> video_sector_kind(SectorClass sector_class)
{
    switch (sector_class) {
    case SectorClass::PictureData:
        return VideoSectorKind::Continue;
    case SectorClass::PictureEnd:
    case SectorClass::Command:
        return VideoSectorKind::End;
    case SectorClass::VideoReset:
        return VideoSectorKind::Reset;
    case SectorClass::Audio:
    case SectorClass::Dropped:
        return std::nullopt;
    }
    return std::nullopt;
}

bool ends_stream(const SectorPacket& packet)
{
    return (packet.submode & kSubmodeEndOfFile) != 0 && packet.file != 0;
}

} // namespace marvex
