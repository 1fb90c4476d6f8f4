#pragma once
// A disc's branches at a glance: one walk over the sectors of its stream, reading only subheaders
// and command payloads, cut into segments that are joined by every way the player can go on.
#include "core/content/disc_image.hpp"
#include "core/map/map_types.hpp"
#include "core/player/sector_stream.hpp"

namespace marvex {

// Maps the stream that the player would play from `stream` (a loaded disc; its read position is
// used and left anywhere); a disc without a stream gives an empty map. Reads every sector from
// where playing starts to the end-of-file sector or the end, and on from every destination that
// lies outside what was read.
DiscMap map_disc(SectorStream& stream);
// The same for a disc image not loaded yet.
DiscMap map_disc(DiscImage image);

} // namespace marvex
