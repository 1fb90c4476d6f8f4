#pragma once
// The reading half of the disc map: the stream's sectors, each read once, classified as the
// player routes them; the destinations the player would really start reading from.
#include "core/map/map_types.hpp"
#include "core/player/sector_stream.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace marvex {

// What one sector of the stream holds, as bits.
enum SectorMark : std::uint8_t {
    kMarkRead = 0x01,
    kMarkSound = 0x02,
    kMarkPictureEnd = 0x04, // a picture packet ends here
    kMarkCommand = 0x08,
    kMarkEndOfFile = 0x10,
    kMarkEntry = 0x20, // playing starts here, or a destination leads here
};

struct WalkedStream {
    SectorStream::Extent extent;
    LBA start = 0;                     // the first sector that playing reads
    std::vector<std::uint8_t> marks;   // one per sector of the extent
    std::vector<MapCommand> commands;  // in stream order
    std::vector<std::uint8_t> outside; // per command: bit i set when destination i names an LBA outside the stream
    std::map<LBA, LBA> first_read;     // valid destination -> the sector reading starts from there

    std::uint8_t mark(LBA lba) const { return marks[lba - extent.first]; }
    // The sector reading starts from after a jump to the valid destination `lba`.
    LBA resolve(LBA lba) const { return first_read.at(lba); }
};

// Reads the stream from where playing starts to the first end-of-file sector or the end, then
// from every valid destination of the commands found that was not read yet, in the same way.
// None when the stream has no sector.
std::optional<WalkedStream> walk_stream(SectorStream& stream);

} // namespace marvex
