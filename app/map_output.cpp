/*
 * Writes a DiscMap as JSON or as a DOT digraph, reading it without changing it. The JSON is built
 * as an ordered tree and dumped once; the DOT text is put together piece by piece, with a node for
 * every segment, unreachable ones included, followed by the arrows. The two forms name edges
 * separately: edge_name gives fixed identifiers for programs, dot_label gives wording for people
 * and leaves some arrows blank. Both take lengths from segment_hundredths, so they show the same
 * figures.
 */
#include "app/map_output.hpp"

#include "core/common/interactive_command.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <map>

namespace marvex {
namespace {

using Json = nlohmann::ordered_json;

// The results go into the JSON as they are, so they act as part of its format. A value outside the
// enumerators ends up at the last return.
std::string_view kind_name(CommandKind kind)
{
    switch (kind) {
    case CommandKind::Jump:
        return "jump";
    case CommandKind::Choice:
        return "choice";
    case CommandKind::ButtonJump:
        return "button_jump";
    case CommandKind::SetTimeout:
        return "set_timeout";
    case CommandKind::NoOperation:
        return "no_op";
    case CommandKind::Unknown:
        return "unknown";
    }
    return "unknown";
}

// Returns an owned string because the name of a button edge comes from button_name, while the
// other kinds use fixed words.
std::string edge_name(const MapEdge& edge)
{
    switch (edge.kind) {
    case MapEdgeKind::FallThrough:
        return "fall_through";
    case MapEdgeKind::Jump:
        return "jump";
    case MapEdgeKind::Loop:
        return "loop";
    case MapEdgeKind::LoopExit:
        return "loop_exit";
    case MapEdgeKind::Button:
        return std::string(button_name(edge.button));
    case MapEdgeKind::Timeout:
        return "timeout";
    }
    return "";
}

Json command_json(const MapCommand& command)
{
    Json destinations = Json::array();
    for (const Destination& d : command.destinations) {
        // Null holds the place of an invalid destination, so the position of each entry in the
        // list keeps its meaning.
        destinations.push_back(d.valid ? Json(d.lba) : Json(nullptr));
    }
    Json out{{"lba", command.lba},
             {"code", command.code},
             {"kind", kind_name(command.kind)},
             {"destinations", std::move(destinations)}};
    // Other kinds of command get no loop key at all.
    if (command.kind == CommandKind::Jump) {
        out["loop"] = command.loop;
    }
    return out;
}

Json segment_json(const MapSegment& segment)
{
    return Json{{"start_lba", segment.start_lba},
                {"end_lba", segment.end_lba},
                {"pictures", segment.pictures},
                {"sound_sectors", segment.sound_sectors},
                {"seconds", static_cast<double>(segment_hundredths(segment)) / 100.0},
                {"first_picture", segment.first_picture ? Json(*segment.first_picture) : Json(nullptr)}};
}

Json edge_json(const MapEdge& edge)
{
    Json out{{"from", edge.from}, {"to", edge.to}, {"by", edge_name(edge)}};
    // The key is left out when false, so readers must take its absence as false.
    if (edge.path_dependent) {
        out["path_dependent"] = true;
    }
    return out;
}

std::string seconds_text(std::uint64_t hundredths)
{
    // Two digits are forced for the fraction: 107 becomes "1.07 s".
    return fmt::format("{}.{:02} s", hundredths / 100, hundredths % 100);
}

// The label of one arrow; buttons that lead to the same place share one arrow.
std::string dot_label(const MapEdge& edge)
{
    // A blank label stands for both a jump and a fall-through; the dashed line added in map_dot is
    // what separates them.
    switch (edge.kind) {
    case MapEdgeKind::FallThrough:
    case MapEdgeKind::Jump:
        return "";
    case MapEdgeKind::Loop:
        return "loop";
    case MapEdgeKind::LoopExit:
        return "loop exit";
    case MapEdgeKind::Button:
        return std::string(button_name(edge.button));
    case MapEdgeKind::Timeout:
        return edge.path_dependent ? "time-out (some paths)" : "time-out";
    }
    return "";
}

// Text inside a DOT string: quotes and backslashes escaped, control characters dropped.
std::string dot_escape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented letters in a path would vanish.
        if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out;
}

} // namespace

// Multiplying in 64 bits avoids overflow for long segments. 50 sectors give (10000 + 75) / 150 =
// 67, so two thirds of a second is shown as 0.67.
std::uint64_t segment_hundredths(const MapSegment& segment)
{
    // sectors x 100 / 75, rounded half up: (sectors x 200 + 75) / 150.
    return (std::uint64_t{segment.sectors()} * 200 + kSectorsPerSecond) / (2 * kSectorsPerSecond);
}

// Works on the distance from the stream's start and adds the sign afterwards, so an LBA before the
// start does not wrap around. 4875 sectors after it are 65 seconds, "1:05"; 150 before it give
// "-0:02".
std::string map_clock(const DiscMap& map, LBA lba)
{
    const bool before = lba < map.stream_start;
    const std::uint32_t seconds = (before ? map.stream_start - lba : lba - map.stream_start) / kSectorsPerSecond;
    return fmt::format("{}{}:{:02}", before ? "-" : "", seconds / 60, seconds % 60);
}

// Assignment order is output order, and each list is set to an empty array first so that its key
// is present even with no entries.
std::string map_json(const DiscMap& map, const std::string& path)
{
    Json out;
    out["disc"] = Json{{"path", path}, {"sector_count", map.sector_count}, {"stream_start_lba", map.stream_start}};
    out["commands"] = Json::array();
    for (const MapCommand& command : map.commands) {
        out["commands"].push_back(command_json(command));
    }
    out["segments"] = Json::array();
    for (const MapSegment& segment : map.segments) {
        out["segments"].push_back(segment_json(segment));
    }
    out["edges"] = Json::array();
    for (const MapEdge& edge : map.edges) {
        out["edges"].push_back(edge_json(edge));
    }
    out["unreachable"] = Json::array();
    for (const MapSegment& segment : map.segments) {
        if (!segment.reachable) {
            out["unreachable"].push_back(segment.start_lba);
        }
    }
    out["problems"] = Json::array();
    for (const MapProblem& problem : map.problems) {
        out["problems"].push_back(Json{{"lba", problem.lba}, {"message", problem.message}});
    }
    // Bytes in the path that are not valid UTF-8 are replaced here; with the default handler, dump
    // would throw on them.
    return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Arrows name their ends by the same "s" and start LBA as the nodes, so an edge must use the exact
// start LBA of a segment to meet its box.
std::string map_dot(const DiscMap& map, const std::string& path)
{
    std::string out = fmt::format("digraph disc_map {{\n  label=\"{}\";\n  labelloc=t;\n"
                                  "  node [shape=box, fontname=\"Helvetica\"];\n  edge [fontname=\"Helvetica\"];\n",
                                  dot_escape(path));
    for (const MapSegment& segment : map.segments) {
        std::string style;
        // Being the start takes precedence over being unreachable, so the start segment is never
        // drawn greyed.
        if (segment.start_lba == map.stream_start) {
            style = ", peripheries=2";
        } else if (!segment.reachable) {
            style = ", style=dashed, color=gray50, fontcolor=gray50";
        }
        out += fmt::format("  s{} [label=\"{}\\n{}, {} picture{}\"{}];\n", segment.start_lba,
                           map_clock(map, segment.start_lba), seconds_text(segment_hundredths(segment)),
                           segment.pictures, segment.pictures == 1 ? "" : "s", style);
    }
    // Arrows in edge order; button arrows between the same two segments are one arrow.
    std::map<std::pair<LBA, LBA>, std::size_t> button_arrow;
    // Positions in this vector are kept in button_arrow; they stay valid as it grows, where
    // pointers to its elements would not.
    std::vector<std::pair<const MapEdge*, std::string>> arrows;
    for (const MapEdge& edge : map.edges) {
        if (edge.kind == MapEdgeKind::Button) {
            // The position is noted before the arrow is added, so it equals the current size. A
            // second button between the same two segments finds it and extends that label, as in
            // "up, a", without adding an arrow.
            const auto [it, added] = button_arrow.try_emplace({edge.from, edge.to}, arrows.size());
            if (!added) {
                arrows[it->second].second += ", " + dot_label(edge);
                continue;
            }
        }
        arrows.emplace_back(&edge, dot_label(edge));
    }
    // Printing waits until all edges have been seen, because only then are the shared button
    // labels complete.
    for (const auto& [edge, label] : arrows) {
        std::string attributes = label.empty() ? "" : fmt::format("label=\"{}\"", label);
        if (edge->kind == MapEdgeKind::FallThrough || edge->kind == MapEdgeKind::LoopExit) {
            attributes += attributes.empty() ? "style=dashed" : ", style=dashed";
        }
        out +=
            fmt::format("  s{} -> s{}{};\n", edge->from, edge->to, attributes.empty() ? "" : " [" + attributes + "]");
    }
    out += "}\n";
    return out;
}

} // namespace marvex
