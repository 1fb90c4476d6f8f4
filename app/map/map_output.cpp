/*
 * Turns a finished DiscMap into text without changing it. map_json builds an ordered JSON tree
 * from small per-item helpers and dumps it once. map_dot first builds a DotIndex, which finds
 * commands and outgoing edges by LBA and decides which segments are folded into a single note; the
 * nodes, the arrows and the note all follow that one decision, so they agree on what is drawn.
 * Segments are identified by their start LBA throughout, and edges refer to them by the same
 * number. Lengths and clock times come from sector counts at a fixed rate per second.
 */
#include "app/map/map_output.hpp"

#include "core/common/interactive_command.hpp"
#include "core/player/command_interpreter.hpp"
#include "core/player/host_rates.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <vector>

namespace marvex {
namespace {

using Json = nlohmann::ordered_json;

// These words are part of the JSON output, so changing one changes what its readers see. The
// return after the switch covers a value outside the enumerators; without a default case, a
// compiler can warn about a kind that was not given a name.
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

// A button edge is named after its button, so several buttons leading from one segment to the same
// place remain separate, distinguishable entries in the JSON.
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
        // An invalid destination is written as null instead of being left out, so the others keep
        // their position in the list.
        destinations.push_back(d.valid ? Json(d.lba) : Json(nullptr));
    }
    Json out{{"lba", command.lba},
             {"code", command.code},
             {"kind", kind_name(command.kind)},
             {"destinations", std::move(destinations)}};
    // The loop key exists for jumps only; a reader of the JSON cannot expect it on other kinds.
    if (command.kind == CommandKind::Jump) {
        out["loop"] = command.loop;
    }
    return out;
}

Json segment_json(const MapSegment& segment)
{
    // The length is rounded to hundredths before it becomes a floating-point number, so the JSON
    // and the DOT label show the same value. A segment without a picture gets null for
    // first_picture, and the key stays present.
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
    // Written only when true, so a missing key means false.
    if (edge.path_dependent) {
        out["path_dependent"] = true;
    }
    return out;
}

std::string seconds_text(std::uint64_t hundredths)
{
    // The remainder is padded to two digits: 205 gives "2.05 s", where an unpadded one would read
    // "2.5 s".
    return fmt::format("{}.{:02} s", hundredths / 100, hundredths % 100);
}

// The label of one arrow; buttons that lead to the same place share one arrow.
std::string dot_label(const MapEdge& edge)
{
    // Jumps and fall-throughs both go unlabelled; map_dot tells them apart by drawing the
    // fall-through dashed.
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
        // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would
        // compare as negative and be dropped along with the control characters.
        if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out;
}

} // namespace

// The count is widened to 64 bits before the multiplication so that a long segment cannot overflow
// it. 100 sectors give (20000 + 75) / 150 = 133, that is 1.33 s.
std::uint64_t segment_hundredths(const MapSegment& segment)
{
    // sectors x 100 / 75, rounded half up: (sectors x 200 + 75) / 150.
    return (std::uint64_t{segment.sectors()} * 200 + kSectorsPerSecond) / (2 * kSectorsPerSecond);
}

// The smaller LBA is always subtracted from the larger and the sign is written separately, so an
// unsigned difference cannot wrap. Part seconds are cut off: 100 sectors before the start is one
// second, "-0:01", and fewer than 75 before it gives "-0:00".
std::string map_clock(const DiscMap& map, LBA lba)
{
    const bool before = lba < map.stream_start;
    const std::uint32_t seconds = (before ? map.stream_start - lba : lba - map.stream_start) / kSectorsPerSecond;
    return fmt::format("{}{}:{:02}", before ? "-" : "", seconds / 60, seconds % 60);
}

// Keys appear in the order they are assigned here. Each list is created before its loop, so an
// empty one is written as [] and its key is never missing.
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
    // The replace handler swaps bytes that are not valid UTF-8, which a path may contain, for the
    // replacement character; the default handler would throw. Valid non-ASCII text is written as
    // it is, not as escapes.
    return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {

// The filler note lists this many start LBAs a line, and at most this many lines.
constexpr std::size_t kFillerLbasPerLine = 8;
// With eight to a line, at most 40 LBAs are listed.
constexpr std::size_t kFillerLines = 5;

// What the drawing needs to know of the segments beyond the map itself.
struct DotIndex {
    // The pointers in this map and the next refer to elements of the DiscMap's own vectors, so the
    // DiscMap must outlive the index and stay unchanged meanwhile.
    std::map<LBA, const MapCommand*> commands;            // by LBA
    std::map<LBA, std::vector<const MapEdge*>> edges_out; // by the segment they leave, in edge order
    std::set<LBA> folded;                                 // start LBAs of the segments in the filler note
};

// A segment that nothing reaches and that holds no picture and no command: it is only listed in
// the filler note. Commands end segments, so any command in it is at its last sector.
bool is_filler(const MapSegment& segment, const DotIndex& index)
{
    // Needs index.commands to be complete; otherwise a segment that ends in a command could be
    // taken for filler.
    return !segment.reachable && segment.pictures == 0 && !index.commands.contains(segment.end_lba);
}

// The commands go in before the segments are judged, because is_filler looks them up. If two
// commands shared an LBA, emplace would keep the first.
DotIndex index_map(const DiscMap& map)
{
    DotIndex index;
    for (const MapCommand& command : map.commands) {
        index.commands.emplace(command.lba, &command);
    }
    for (const MapEdge& edge : map.edges) {
        index.edges_out[edge.from].push_back(&edge);
    }
    for (const MapSegment& segment : map.segments) {
        if (is_filler(segment, index)) {
            index.folded.insert(segment.start_lba);
        }
    }
    return index;
}

// The command that ends the segment when it is a choice.
const MapCommand* ending_choice(const MapSegment& segment, const DotIndex& index)
{
    // Only the last sector is looked up, which is enough because a command ends its segment.
    const auto it = index.commands.find(segment.end_lba);
    return it != index.commands.end() && it->second->kind == CommandKind::Choice ? it->second : nullptr;
}

// "30", "30 or 45", "30, 45 or 50".
std::string lba_alternatives(const std::vector<LBA>& lbas)
{
    std::string out;
    for (std::size_t i = 0; i < lbas.size(); ++i) {
        out += i == 0 ? "" : (i + 1 == lbas.size() ? " or " : ", ");
        out += std::to_string(lbas[i]);
    }
    return out;
}

// The lines a choice adds to its segment's label: the buttons that answer it, and where it goes
// when none does in time.
std::string choice_lines(const MapSegment& segment, const DotIndex& index)
{
    std::vector<std::string> buttons;
    std::vector<LBA> timeouts;
    bool path_dependent = false;
    const auto out = index.edges_out.find(segment.start_lba);
    // Uses find because the index is const and a segment may have no edges at all. Both arms give
    // a vector by value, which the loop keeps alive, while the pointers inside still refer to the
    // map's edges.
    for (const MapEdge* edge : out != index.edges_out.end() ? out->second : std::vector<const MapEdge*>{}) {
        if (edge->kind == MapEdgeKind::Button) {
            buttons.emplace_back(button_name(edge->button));
        } else if (edge->kind == MapEdgeKind::Timeout) {
            timeouts.push_back(edge->to);
            path_dependent = path_dependent || edge->path_dependent;
        }
    }
    // No button edge means that there is nothing to answer, so the choice is reported as skipped
    // and any time-out edges collected above are not mentioned.
    if (buttons.empty()) {
        return "\\nchoice without valid destinations: skipped";
    }
    std::string lines = "\\nchoice: " + fmt::format("{}", fmt::join(buttons, ", "));
    const std::string after = fmt::format("\\ntime-out after {} s: ", kChoiceTimeoutSteps / kHostFramesPerSecond);
    if (timeouts.empty()) {
        return lines + after + "no target, it keeps waiting";
    }
    return lines + after + "LBA " + lba_alternatives(timeouts) + (path_dependent ? ", by the path taken" : "");
}

std::string segment_node(const DiscMap& map, const MapSegment& segment, const DotIndex& index)
{
    // The doubled backslash puts a backslash and an n into the DOT file, where Graphviz reads them
    // as a line break. Passing the finished label through dot_escape would double the backslash
    // and show it as text.
    std::string label =
        fmt::format("LBA {}, {}\\n{}, {} picture{}", segment.start_lba, map_clock(map, segment.start_lba),
                    seconds_text(segment_hundredths(segment)), segment.pictures, segment.pictures == 1 ? "" : "s");
    std::string attributes;
    if (ending_choice(segment, index) != nullptr) {
        label += choice_lines(segment, index);
        attributes += ", shape=hexagon";
    }
    // The start segment is tested first, so it gets its double border and is never greyed out,
    // whatever its reachable flag says.
    if (segment.start_lba == map.stream_start) {
        attributes += ", peripheries=2";
    } else if (!segment.reachable) {
        attributes += ", style=dashed, color=gray50, fontcolor=gray50";
    }
    // The node's identifier is "s" and the start LBA; map_dot builds the ends of its arrows the
    // same way, so the two have to change together.
    return fmt::format("  s{} [label=\"{}\"{}];\n", segment.start_lba, label, attributes);
}

// One note for every filler segment: how many, and their start LBAs, eight a line.
std::string filler_note(const std::set<LBA>& folded)
{
    std::string label = fmt::format("{} unreachable filler segment{}\\n(no pictures, no commands)\\nLBA", folded.size(),
                                    folded.size() == 1 ? "" : "s");
    std::size_t listed = 0;
    for (const LBA lba : folded) {
        // Tested before an LBA is added: exactly 40 segments are listed in full with no closing
        // line, while 43 end with "and 3 more".
        if (listed == kFillerLbasPerLine * kFillerLines) {
            label += fmt::format("\\nand {} more", folded.size() - listed);
            break;
        }
        // The count so far picks the separator: a space before the first, a comma and line break
        // before the ninth, seventeenth and so on, a plain comma otherwise.
        label += listed == 0 ? " " : (listed % kFillerLbasPerLine == 0 ? ",\\n" : ", ");
        label += std::to_string(lba);
        ++listed;
    }
    return fmt::format("  unreachable_filler [shape=note, label=\"{}\", style=dashed, color=gray50, "
                       "fontcolor=gray50];\n",
                       label);
}

// The legend: a sample of each kind of arrow, each before the words that say what it means.
std::string legend()
{
    // The port names a row in both legend tables and ties the sample arrow to its words, so it
    // must be unique. The text goes into an HTML-like label unescaped and so must not contain a
    // bare & or <.
    struct Row {
        const char* port;
        std::string text;
        bool dashed;
    };
    const Row rows[] = {
        {"button", "button names (up, a, ...): the buttons that answer a choice or take a button jump", false},
        {"timeout",
         fmt::format("time-out: a choice left unanswered for {} s ({} host frames)",
                     kChoiceTimeoutSteps / kHostFramesPerSecond, kChoiceTimeoutSteps),
         false},
        {"loop", "loop: the jump back, taken while no button is pressed", false},
        {"jump", "no label: a jump", false},
        {"loop_exit", "loop exit: a button held or pressed during the loop; reading goes on", true},
        {"fall_through", "no label: reading goes on into the next segment", true},
    };
    std::string starts;
    std::string words;
    std::string arrows;
    // Each row adds one cell to either table and one arrow between them, from the east side of the
    // left cell to the west side of the right one, so the three strings stay in step.
    for (const Row& row : rows) {
        starts += fmt::format("<tr><td port=\"{}\">&#160;</td></tr>", row.port);
        words += fmt::format("<tr><td align=\"left\" port=\"{}\">&#160;&#160;{}</td></tr>", row.port, row.text);
        arrows += fmt::format("    legend_starts:{0}:e -> legend_words:{0}:w{1};\n", row.port,
                              row.dashed ? " [style=dashed]" : "");
    }
    const char* table = "<table border=\"0\" cellpadding=\"2\" cellspacing=\"0\" cellborder=\"0\">";
    // Doubled braces are fmt's way of writing a single one. The rank=same group sets the two
    // tables side by side, which makes the sample arrows run across.
    return fmt::format("  subgraph cluster_legend {{\n    label=\"Legend\";\n"
                       "    color=gray50;\n    node [shape=plaintext];\n"
                       "    legend_starts [label=<{0}{1}</table>>];\n    legend_words [label=<{0}{2}</table>>];\n"
                       "    {{ rank=same; legend_starts; legend_words; }}\n{3}  }}\n",
                       table, starts, words, arrows);
}

} // namespace

// Nodes are written first, then the filler note, the arrows and the legend. Arrows are collected
// before any is printed, since a later button edge can still lengthen the label of an earlier
// arrow.
std::string map_dot(const DiscMap& map, const std::string& path)
{
    const DotIndex index = index_map(map);
    std::string out = fmt::format("digraph disc_map {{\n  label=\"{}\";\n  labelloc=t;\n  fontname=\"Helvetica\";\n"
                                  "  node [shape=box, fontname=\"Helvetica\"];\n  edge [fontname=\"Helvetica\"];\n",
                                  dot_escape(path));
    for (const MapSegment& segment : map.segments) {
        if (!index.folded.contains(segment.start_lba)) {
            out += segment_node(map, segment, index);
        }
    }
    if (!index.folded.empty()) {
        out += filler_note(index.folded);
    }
    // Arrows in edge order, none from or to a folded segment; button arrows between the same two
    // segments are one arrow.
    std::map<std::pair<LBA, LBA>, std::size_t> button_arrow;
    // button_arrow stores positions in this vector, not pointers, because the vector moves its
    // elements as it grows.
    std::vector<std::pair<const MapEdge*, std::string>> arrows;
    for (const MapEdge& edge : map.edges) {
        // Graphviz creates a node for any identifier that an arrow mentions, so an arrow touching
        // a folded segment would bring back the box that was left out.
        if (index.folded.contains(edge.from) || index.folded.contains(edge.to)) {
            continue;
        }
        if (edge.kind == MapEdgeKind::Button) {
            // try_emplace records the position the new arrow is about to take, or finds the
            // earlier one. If up and a both lead from 30 to 45, the first adds an arrow labelled
            // "up" and the second turns it into "up, a".
            const auto [it, added] = button_arrow.try_emplace({edge.from, edge.to}, arrows.size());
            if (!added) {
                arrows[it->second].second += ", " + dot_label(edge);
                continue;
            }
        }
        arrows.emplace_back(&edge, dot_label(edge));
    }
    for (const auto& [edge, label] : arrows) {
        std::string attributes = label.empty() ? "" : fmt::format("label=\"{}\"", label);
        // Dashed marks the ways on where reading simply continues. A fall-through has no label, so
        // the style may be the first attribute and then takes no comma.
        if (edge->kind == MapEdgeKind::FallThrough || edge->kind == MapEdgeKind::LoopExit) {
            attributes += attributes.empty() ? "style=dashed" : ", style=dashed";
        }
        out +=
            fmt::format("  s{} -> s{}{};\n", edge->from, edge->to, attributes.empty() ? "" : " [" + attributes + "]");
    }
    out += legend();
    out += "}\n";
    return out;
}

} // namespace marvex
