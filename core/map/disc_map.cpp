/*
 * Builds the map of a disc: a walk marks the sectors it reads, the marks are cut into segments, a
 * graph joins the segments by their possible continuations, and the problems of the commands are
 * collected. The steps need this order, since the graph is built from the finished segments and
 * reachability is then written back into the same list by index. A stream with nothing to walk
 * gives an empty map.
 */
#include "core/map/disc_map.hpp"

#include "core/map/disc_walk.hpp"
#include "core/map/map_graph.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace marvex {
namespace {

bool starts_segment(const WalkedStream& walked, LBA lba)
{
    const std::uint8_t mark = walked.mark(lba);
    if ((mark & kMarkRead) == 0) {
        return false;
    }
    // Tested before looking at lba - 1, which for the extent's first sector would index before the
    // marks.
    if (lba == walked.extent.first || (mark & kMarkEntry) != 0) {
        return true;
    }
    const std::uint8_t before = walked.mark(lba - 1);
    // Equal only when the sector before was read and is neither a command nor an end of file: 0x03
    // (read, sound) masks to 0x01 and continues the segment, while 0x09 (read, command) and 0x00
    // (unread) start a new one.
    return (before & (kMarkRead | kMarkCommand | kMarkEndOfFile)) != kMarkRead;
}

// Cuts every stretch of read sectors at its entry points and after every command and end-of-file
// sector; counts pictures and sound per segment.
std::vector<MapSegment> cut_segments(const WalkedStream& walked)
{
    std::vector<MapSegment> segments;
    std::uint32_t pictures = 0;
    const LBA end = walked.extent.first + walked.extent.count;
    for (LBA lba = walked.extent.first; lba < end; ++lba) {
        const std::uint8_t mark = walked.mark(lba);
        if ((mark & kMarkRead) == 0) {
            continue;
        }
        if (starts_segment(walked, lba)) {
            MapSegment opened;
            opened.start_lba = lba;
            segments.push_back(opened);
        }
        // A segment exists by now: the first read sector starts one, being either first in the
        // extent or preceded by an unread sector.
        MapSegment& segment = segments.back();
        segment.end_lba = lba;
        if ((mark & kMarkSound) != 0) {
            ++segment.sound_sectors;
        }
        if ((mark & kMarkPictureEnd) != 0) {
            // Pictures are numbered from 0 across the whole stream: if the first segment holds 3,
            // the next segment with a picture gets 3.
            if (!segment.first_picture) {
                segment.first_picture = pictures;
            }
            ++segment.pictures;
            ++pictures;
        }
    }
    return segments;
}

std::string button_text(std::size_t index)
{
    return std::string(button_name(kChoiceButtons[index]));
}

// What the player reports about a command sector, whichever way it is reached.
void command_problems(const MapCommand& command, std::uint8_t outside, std::vector<MapProblem>& problems)
{
    const auto add = [&](std::string message) { problems.push_back({command.lba, std::move(message)}); };
    // Only the code is taken from a short payload, so the checks on kind and destinations do not
    // apply.
    if (command.too_short) {
        add("short command");
        return;
    }
    for (std::size_t i = 0; i < kDestinationCount; ++i) {
        // Bit i stands for destination i: 0x05 reports destinations 0 and 2.
        if ((outside >> i & 1u) != 0) {
            add(fmt::format("destination {} ({}) outside the stream: LBA {}", i, button_text(i),
                            command.destinations[i].lba));
        }
    }
    const Destinations& dest = command.destinations;
    const bool any_valid = std::any_of(dest.begin(), dest.end(), [](const Destination& d) { return d.valid; });
    switch (command.kind) {
    case CommandKind::Jump:
        if (!dest[0].valid) {
            add("jump without valid destination");
        }
        return;
    case CommandKind::Choice:
        if (!any_valid) {
            add("choice without valid destinations");
        }
        return;
    case CommandKind::ButtonJump:
        if (!dest[0].valid) {
            add("button jump without valid destination 0 (start): it falls through when no button is held");
        }
        return;
    case CommandKind::Unknown:
        add(fmt::format("unknown command {:#04x}", command.code));
        return;
    case CommandKind::SetTimeout:
    case CommandKind::NoOperation:
        return;
    }
}

} // namespace

DiscMap map_disc(DiscImage image)
{
    SectorStream stream;
    stream.load(std::move(image));
    return map_disc(stream);
}

DiscMap map_disc(SectorStream& stream)
{
    DiscMap map;
    auto walked = walk_stream(stream);
    if (!walked) {
        return map;
    }
    map.sector_count = walked->extent.count;
    map.stream_start = walked->start;
    map.segments = cut_segments(*walked);

    const MapGraph graph(*walked, map.segments, stream);
    map.edges = graph.edges();
    for (std::size_t s = 0; s < map.segments.size(); ++s) {
        map.segments[s].reachable = graph.reachable(s);
    }
    for (std::size_t c = 0; c < walked->commands.size(); ++c) {
        command_problems(walked->commands[c], walked->outside[c], map.problems);
        graph.choice_problems(walked->commands[c], map.problems);
    }
    // Moved last, as the loop above still reads the commands and the graph keeps pointers to them.
    map.commands = std::move(walked->commands);
    return map;
}

} // namespace marvex
