#pragma once
// The ways between the segments of a disc map. Most follow from a segment's last command alone; a
// choice's time-out also depends on the last time-out destination set on the way to the choice,
// which is followed along every path from the stream's start.
#include "core/map/disc_walk.hpp"
#include "core/map/map_types.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace marvex {

class MapGraph {
public:
    MapGraph(const WalkedStream& walked, const std::vector<MapSegment>& segments, const SectorStream& stream);

    std::vector<MapEdge> edges() const;
    bool reachable(std::size_t segment) const { return m_reachable[segment]; }
    // "choice time-out has no valid target" and its kin for `command` when it is a choice.
    void choice_problems(const MapCommand& command, std::vector<MapProblem>& problems) const;

    // Time-out destinations a choice can meet are followed up to this many per segment.
    static constexpr std::size_t kMaxTimeoutValues = 8;

private:
    struct SegmentEnd {
        const MapCommand* command = nullptr; // the command that ends the segment, if any
        std::optional<std::size_t> next;     // the segment reading goes on into, if any
    };
    // The time-out destinations that may be set on entering a segment (an invalid one: none set).
    struct TimeoutValues {
        std::vector<Destination> values;
        bool overflowed = false;
    };

    std::size_t segment_at(LBA lba) const;
    LBA entry_segment(LBA destination) const;
    std::vector<MapEdge> command_edges(std::size_t segment) const;
    std::vector<MapEdge> timeout_edges(std::size_t segment) const;
    std::vector<std::optional<LBA>> timeout_outcomes(std::size_t segment) const;
    void follow(std::size_t seed, bool into_unreached_only);

    const WalkedStream& m_walked;
    const std::vector<MapSegment>& m_segments;
    const SectorStream& m_stream;
    std::vector<SegmentEnd> m_ends;
    std::vector<TimeoutValues> m_timeouts;
    std::vector<bool> m_reachable;
};

} // namespace marvex
