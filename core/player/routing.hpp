#pragma once
// Where one sector goes, by its subheader and marker byte: pictures to the video decoder, sound
// to the XA decoder, commands to the interpreter, everything else nowhere.
#include "core/player/sector_stream.hpp"
#include "core/video/video_decoder.hpp"

#include <cstdint>
#include <optional>

namespace marvex {

enum class SectorClass : std::uint8_t {
    Audio,
    PictureData,
    PictureEnd,
    VideoReset,
    Command,
    Dropped,
};

SectorClass classify_sector(const SectorPacket& packet);

// What a sector of the class is to the video decoder's intake: picture data continues the packet,
// a picture end and a command sector end it, a video reset drops it; none for the others.
std::optional<VideoSectorKind> video_sector_kind(SectorClass sector_class);

// Whether the sector closes the disc's stream: end of file with a non-zero file number.
bool ends_stream(const SectorPacket& packet);

} // namespace marvex
