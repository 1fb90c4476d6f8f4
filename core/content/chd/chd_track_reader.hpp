#pragma once
// Decompresses the hunks that hold a CD's tracks into the tracks' sectors, on several threads: each
// takes its own run of hunks, with its own file handle and decoders, and writes its frames into their
// places in the tracks, which no other thread writes.
#include "core/common/result.hpp"
#include "core/content/chd/chd_header.hpp"
#include "core/content/chd/chd_map.hpp"
#include "core/content/chd/chd_source.hpp"
#include "core/content/chd/chd_tracks.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <vector>

namespace marvex::chd {

// `starts` holds each track's first logical frame and, last, the frame after the last track. The
// tracks come back in order, each as its BIN file holds it (padding frames and subcodes left out,
// audio samples in their little-endian order). The error is the one of the first hunk that fails.
Result<std::vector<DiscTrack>, ContentError> read_track_sectors(const ChdSource& source, const ChdHeader& header,
                                                                const std::vector<HunkEntry>& map,
                                                                const std::vector<ChdTrack>& tracks,
                                                                const std::vector<std::uint64_t>& starts);

} // namespace marvex::chd
