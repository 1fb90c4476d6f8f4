#pragma once
// Where one sector goes, by its subheader and marker byte: pictures to the video decoder, sound
// to the XA decoder, commands to the interpreter, everything else nowhere.
#include "core/player/sector_stream.hpp"

#include <cstdint>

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

// Whether the sector closes the disc's stream: end of file with a non-zero file number.
bool ends_stream(const SectorPacket& packet);

} // namespace marvex
