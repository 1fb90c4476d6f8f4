#pragma once
// A disc's branches at a glance: one walk over the sectors of its stream, reading only subheaders
// and command payloads, cut into segments that are joined by every way the player can go on.
#include "core/common/interactive_command.hpp"
#include "core/content/disc_image.hpp"
#include "core/player/buttons.hpp"
#include "core/player/command_interpreter.hpp"
#include "core/player/sector_stream.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marvex {

// One interactive command sector as the player decodes it.
struct MapCommand {
    LBA lba = 0;
    std::uint8_t code = 0;
    CommandKind kind = CommandKind::Unknown;
    Destinations destinations{};
    bool loop = false;      // a jump whose destination is at or before the command
    bool too_short = false; // a payload too short to hold a command: the player ignores it
};

// The sectors from an entry point, or from after a command, up to the next command, the
// end-of-file sector or the end of the stream.
struct MapSegment {
    LBA start_lba = 0;
    LBA end_lba = 0;            // its last sector
    std::uint32_t pictures = 0; // picture packets that end in it
    std::uint32_t sound_sectors = 0;
    std::optional<std::uint32_t> first_picture; // index of its first picture in stream order
    bool reachable = false;                     // some path from the stream's start leads here

    std::uint32_t sectors() const { return end_lba - start_lba + 1; }
};

enum class MapEdgeKind : std::uint8_t {
    FallThrough, // reading goes on into the next segment
    Jump,
    Loop,     // a jump back, taken while no button is pressed
    LoopExit, // the same command left by a button: reading goes on after it
    Button,   // a choice answered by, or a button jump taken with, `button`
    Timeout,  // a choice left unanswered for 300 host frames
};

// From the segment that starts at `from` to the one that starts at `to`.
struct MapEdge {
    LBA from = 0;
    LBA to = 0;
    MapEdgeKind kind = MapEdgeKind::FallThrough;
    PlaydiaButton button = PlaydiaButton::Start;
    bool path_dependent = false; // a time-out whose target depends on the path taken to the choice
};

struct MapProblem {
    LBA lba = 0;
    std::string message;
};

struct DiscMap {
    std::uint32_t sector_count = 0; // sectors in the stream: the image, or the stream track of a sheet
    LBA stream_start = 0;           // the first sector that playing reads
    std::vector<MapCommand> commands;
    std::vector<MapSegment> segments; // in stream order
    std::vector<MapEdge> edges;       // by segment, then in the order of the segment's command
    std::vector<MapProblem> problems; // in stream order
};

// Maps the stream that the player would play from `stream` (a loaded disc; its read position is
// used and left anywhere); a disc without a stream gives an empty map. Reads every sector from
// where playing starts to the end-of-file sector or the end, and on from every destination that
// lies outside what was read.
DiscMap map_disc(SectorStream& stream);
// The same for a disc image not loaded yet.
DiscMap map_disc(DiscImage image);

} // namespace marvex
