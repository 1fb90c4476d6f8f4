#pragma once
// The disc map's values: commands, segments, the ways between them and the problems found. Code that
// only shows or checks a map needs these alone, not the walk that makes one (disc_map.hpp).
#include "core/common/interactive_command.hpp"
#include "core/content/disc_image.hpp"
#include "core/player/buttons.hpp"
#include "core/player/command_interpreter.hpp"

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

} // namespace marvex
