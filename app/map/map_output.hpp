#pragma once
// A disc map as text: JSON for programs, DOT for Graphviz.
#include "core/map/map_types.hpp"

#include <string>

namespace marvex {

// One JSON object, keys in a fixed order, two-space indentation, a line feed at the end.
// `path` is the disc as shown to the user.
std::string map_json(const DiscMap& map, const std::string& path);
// A Graphviz digraph: a box per segment (start LBA, start time, length, pictures; a hexagon with
// its buttons and time-out for a choice), an arrow per way on, one note for the unreachable
// filler, and a legend of the arrows.
std::string map_dot(const DiscMap& map, const std::string& path);

// "1:05" for 65 seconds: the time at which playing straight from the stream's start reaches `lba`.
std::string map_clock(const DiscMap& map, LBA lba);
// A segment's length in hundredths of a second at 75 sectors per second, rounded half up.
std::uint64_t segment_hundredths(const MapSegment& segment);

} // namespace marvex
