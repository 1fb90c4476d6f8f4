/*
 * Works out which segments can follow which, and which time-out destinations may be set when each
 * one is played. The constructor links each segment to its last command and direct successor, then
 * spreads sets of time-out destinations along the edges with a work list, first from where playing
 * starts, then from segments still without a set. Edges and choice problems are computed from the
 * finished sets on request. The commands given to the constructor must stay in place until then,
 * as pointers to them are kept.
 */
#include "core/map/map_graph.hpp"

#include <algorithm>
#include <deque>

#include <fmt/format.h>

namespace marvex {
namespace {

bool same_value(const Destination& a, const Destination& b)
{
    return a.valid == b.valid && (!a.valid || a.lba == b.lba);
}

const MapCommand* command_at(const std::vector<MapCommand>& commands, LBA lba)
{
    // Needs the commands sorted by LBA, as walk_stream leaves them; the pointer leads into the
    // caller's vector.
    const auto it =
        std::lower_bound(commands.begin(), commands.end(), lba, [](const MapCommand& c, LBA at) { return c.lba < at; });
    return it != commands.end() && it->lba == lba ? &*it : nullptr;
}

// `from` carries the segment's index for now; edges() replaces it with the start LBA. The button
// has a meaning only for Button edges, the others keep the default.
MapEdge edge(std::size_t from, LBA to, MapEdgeKind kind, PlaydiaButton button = PlaydiaButton::Start)
{
    return MapEdge{static_cast<LBA>(from), to, kind, button, false};
}

} // namespace

MapGraph::MapGraph(const WalkedStream& walked, const std::vector<MapSegment>& segments, const SectorStream& stream)
    : m_walked(walked), m_segments(segments), m_stream(stream), m_ends(segments.size()), m_timeouts(segments.size()),
      m_reachable(segments.size(), false)
{
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const LBA last = segments[s].end_lba;
        // Segments are cut after every command, so a command can only be the last sector; null
        // when the segment ends in another way.
        m_ends[s].command = command_at(walked.commands, last);
        const bool stream_ends = (walked.mark(last) & kMarkEndOfFile) != 0;
        // Reading runs on only into the adjoining sector: after an end at 120, a segment starting
        // at 121 is next, but one starting at 130 lies beyond an unread gap.
        if (!stream_ends && s + 1 < segments.size() && segments[s + 1].start_lba == last + 1) {
            m_ends[s].next = s + 1;
        }
    }
    follow(segment_at(walked.start), false);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        // Each segment reached got at least one value, "no time-out" counting as one, so an empty
        // set means that no path leads there. Taken before the second pass, which fills the
        // remaining sets too.
        m_reachable[s] = !m_timeouts[s].values.empty();
    }
    // Segments no path reaches still show where they lead: they start with no time-out set.
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (m_timeouts[s].values.empty()) {
            follow(s, true);
        }
    }
}

std::size_t MapGraph::segment_at(LBA lba) const
{
    // Finds the first segment starting after `lba` and steps back one: with starts 100, 150 and
    // 200, LBA 170 gives index 1. An `lba` before the first start would wrap around, so it must be
    // a sector that was read.
    const auto it = std::upper_bound(m_segments.begin(), m_segments.end(), lba,
                                     [](LBA at, const MapSegment& s) { return at < s.start_lba; });
    return static_cast<std::size_t>(it - m_segments.begin()) - 1;
}

// The start of the segment that a jump to the valid `destination` enters.
LBA MapGraph::entry_segment(LBA destination) const
{
    return m_segments[segment_at(m_walked.resolve(destination))].start_lba;
}

// Edges that the segment's last command (or its lack of one) gives, the choice's time-out aside.
std::vector<MapEdge> MapGraph::command_edges(std::size_t s) const
{
    std::vector<MapEdge> out;
    // Adds nothing when no segment adjoins, so a path can end here without an edge.
    const auto fall = [&](MapEdgeKind kind) {
        if (m_ends[s].next) {
            out.push_back(edge(s, m_segments[*m_ends[s].next].start_lba, kind));
        }
    };
    const MapCommand* command = m_ends[s].command;
    if (command == nullptr || command->too_short) {
        fall(MapEdgeKind::FallThrough);
        return out;
    }
    const Destinations& dest = command->destinations;
    switch (command->kind) {
    case CommandKind::Jump:
        if (!dest[0].valid) {
            fall(MapEdgeKind::FallThrough);
        } else if (command->loop) {
            out.push_back(edge(s, entry_segment(dest[0].lba), MapEdgeKind::Loop));
            fall(MapEdgeKind::LoopExit);
        } else {
            out.push_back(edge(s, entry_segment(dest[0].lba), MapEdgeKind::Jump));
        }
        return out;
    case CommandKind::Choice:
    case CommandKind::ButtonJump: {
        // Where a button jump leads for each button; for a choice the entries stay empty and are
        // not used.
        std::vector<std::optional<LBA>> outcomes;
        for (std::size_t i = 0; i < kDestinationCount; ++i) {
            outcomes.push_back(command->kind == CommandKind::Choice ? std::optional<LBA>{}
                                                                    : button_jump_target(dest, i));
        }
        // A button jump that goes to one place whatever is held is a plain jump.
        if (command->kind == CommandKind::ButtonJump &&
            std::all_of(outcomes.begin(), outcomes.end(), [&](const auto& o) { return o == outcomes[0]; })) {
            if (outcomes[0]) {
                out.push_back(edge(s, entry_segment(*outcomes[0]), MapEdgeKind::Jump));
            } else {
                fall(MapEdgeKind::FallThrough);
            }
            return out;
        }
        bool any_valid = false;
        for (std::size_t i = 0; i < kDestinationCount; ++i) {
            if (dest[i].valid) {
                any_valid = true;
                out.push_back(edge(s, entry_segment(dest[i].lba), MapEdgeKind::Button, kChoiceButtons[i]));
            }
        }
        // A choice without destinations is skipped; a button jump without destination 0 goes on
        // reading when no button with a destination is held.
        if (command->kind == CommandKind::Choice ? !any_valid : !dest[0].valid) {
            fall(MapEdgeKind::FallThrough);
        }
        return out;
    }
    case CommandKind::SetTimeout:
    case CommandKind::NoOperation:
    case CommandKind::Unknown:
        fall(MapEdgeKind::FallThrough);
        return out;
    }
    return out;
}

// Where the segment's choice times out, for each time-out destination that may be set on the way
// there, in order of target (none first); empty when the segment ends in no waiting choice.
std::vector<std::optional<LBA>> MapGraph::timeout_outcomes(std::size_t s) const
{
    const MapCommand* command = m_ends[s].command;
    if (command == nullptr || command->too_short || command->kind != CommandKind::Choice) {
        return {};
    }
    const Destinations& dest = command->destinations;
    if (std::none_of(dest.begin(), dest.end(), [](const Destination& d) { return d.valid; })) {
        return {};
    }
    std::vector<Destination> values = m_timeouts[s].values;
    if (values.empty()) {
        values.push_back(Destination{});
    }
    std::vector<std::optional<LBA>> outcomes;
    outcomes.reserve(values.size());
    for (const Destination& value : values) {
        outcomes.push_back(choice_timeout_target(value, dest, m_stream));
    }
    // Sorting puts the empty target first, which choice_problems relies on, and brings equal ones
    // together for unique: 300, none, 300 becomes none, 300.
    std::sort(outcomes.begin(), outcomes.end());
    outcomes.erase(std::unique(outcomes.begin(), outcomes.end()), outcomes.end());
    return outcomes;
}

std::vector<MapEdge> MapGraph::timeout_edges(std::size_t s) const
{
    const auto outcomes = timeout_outcomes(s);
    std::vector<MapEdge> out;
    for (const auto& target : outcomes) {
        if (target) {
            MapEdge e = edge(s, entry_segment(*target), MapEdgeKind::Timeout);
            // With the outcomes none and 300 there is a single edge, marked because other paths to
            // this choice time out differently.
            e.path_dependent = outcomes.size() > 1 || m_timeouts[s].overflowed;
            out.push_back(e);
        }
    }
    return out;
}

// Carries the time-out destinations from `seed` along every edge until nothing changes; a set
// only grows, and holds at most kMaxTimeoutValues values, so this ends.
void MapGraph::follow(std::size_t seed, bool into_unreached_only)
{
    m_timeouts[seed].values.push_back(Destination{});
    std::deque<std::size_t> work{seed};
    while (!work.empty()) {
        const std::size_t s = work.front();
        work.pop_front();
        std::vector<MapEdge> out = command_edges(s);
        const std::vector<MapEdge> timeouts = timeout_edges(s);
        // Only the targets of these edges matter here; the sets may still grow, and edges()
        // computes the edges afresh afterwards.
        out.insert(out.end(), timeouts.begin(), timeouts.end());
        const MapCommand* command = m_ends[s].command;
        const bool sets = command != nullptr && !command->too_short && command->kind == CommandKind::SetTimeout;
        // A time-out command replaces whatever was set before. This is a copy, since a segment
        // that leads to itself grows its own set in the loop below.
        const std::vector<Destination> leaving =
            sets ? std::vector<Destination>{command->destinations[0]} : m_timeouts[s].values;
        for (const MapEdge& e : out) {
            const std::size_t t = segment_at(e.to);
            // Keeps values from unreachable segments out of the sets of reachable ones, where they
            // would add time-outs that cannot occur.
            if (into_unreached_only && m_reachable[t]) {
                continue;
            }
            TimeoutValues& into = m_timeouts[t];
            bool changed = false;
            for (Destination value : leaving) {
                if (!value.valid) {
                    value = Destination{};
                }
                const bool known = std::any_of(into.values.begin(), into.values.end(),
                                               [&](const Destination& v) { return same_value(v, value); });
                if (known) {
                    continue;
                }
                // A dropped value is not a change, so a full set cannot keep the work list going.
                if (into.values.size() >= kMaxTimeoutValues) {
                    into.overflowed = true;
                    continue;
                }
                into.values.push_back(value);
                changed = true;
            }
            // A grown set is worked through again, since a new value may add a time-out edge as
            // well as travel on.
            if (changed) {
                work.push_back(t);
            }
        }
    }
}

std::vector<MapEdge> MapGraph::edges() const
{
    std::vector<MapEdge> all;
    for (std::size_t s = 0; s < m_segments.size(); ++s) {
        // Taken by value because the elements of a braced list are const, and `from` is rewritten
        // below.
        for (std::vector<MapEdge> part : {command_edges(s), timeout_edges(s)}) {
            for (MapEdge& e : part) {
                e.from = m_segments[s].start_lba;
                all.push_back(e);
            }
        }
    }
    return all;
}

void MapGraph::choice_problems(const MapCommand& command, std::vector<MapProblem>& problems) const
{
    if (command.kind != CommandKind::Choice) {
        return;
    }
    // A command is the last sector of its segment, so the outcomes found for the segment are those
    // of this command.
    const std::size_t s = segment_at(command.lba);
    const auto outcomes = timeout_outcomes(s);
    // Also the case for a choice without valid destinations, which has no time-out to judge.
    if (outcomes.empty()) {
        return;
    }
    if (!outcomes.front()) {
        problems.push_back({command.lba, outcomes.size() == 1 ? "choice time-out has no valid target"
                                                              : "choice time-out has no valid target on some paths"});
    }
    if (m_timeouts[s].overflowed) {
        problems.push_back({command.lba, fmt::format("choice time-out: more than {} time-out destinations lead "
                                                     "here, only the first {} are followed",
                                                     kMaxTimeoutValues, kMaxTimeoutValues)});
    }
}

} // namespace marvex
