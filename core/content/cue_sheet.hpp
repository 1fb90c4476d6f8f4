#pragma once
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

// A TRACK statement and the INDEX 01 that follows it.
struct CueTrack {
    std::uint8_t number = 0;
    TrackMode mode = TrackMode::Unknown;  // AUDIO, MODE1/2352 or MODE2/2352; Unknown for any other
    std::optional<std::uint32_t> index01; // its INDEX 01 as a sector within the file, none without one
};

struct CueEntry {
    std::string file;                  // the FILE name as written (quotes removed)
    std::uint8_t number = 0;           // the last TRACK number after this FILE, 0 when none
    std::vector<CueTrack> tracks = {}; // every TRACK after this FILE, in order
};

// The word a TRACK statement gives for a track's mode ("AUDIO", "MODE1/2352", "MODE2/2352"); empty
// for Unknown. The sheet's reader takes these words (in any case) and reports print them.
std::string_view cue_mode_word(TrackMode mode);

// Parses a sheet's text (UTF-8) into one entry per FILE statement; only FILE and TRACK count for
// loading. A track's mode and INDEX 01 are kept for reports; an INDEX the reader cannot read is left
// out rather than failing the sheet.
Result<std::vector<CueEntry>, ContentError> parse_cue_sheet(std::string_view text);

} // namespace marvex
