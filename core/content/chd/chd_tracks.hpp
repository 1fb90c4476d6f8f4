#pragma once
// The metadata chain and the CD track list it holds.
#include "core/common/result.hpp"
#include "core/content/chd/chd_header.hpp"
#include "core/content/chd/chd_source.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marvex::chd {

struct ChdTrack {
    std::uint8_t number = 0;
    std::string type;         // MODE1_RAW, MODE2_RAW, AUDIO, or a cooked type (MODE1, MODE2_FORM1...)
    std::uint32_t frames = 0; // stored frames, a stored pregap among them
    std::uint32_t pregap = 0;
    bool pregap_stored = false; // PGTYPE starts with "V": the pregap's frames are in `frames`
    std::uint32_t postgap = 0;
};

// A CHT2 text entry ("TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:2721 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE
// POSTGAP:0", a NUL after it) or a CHTR one (the first four fields); none when the text is not one.
std::optional<ChdTrack> parse_track_text(std::string_view text, bool with_gaps);

// The tracks in number order (1, 2, ...), from the CHT2, CHTR or CHCD entries of the metadata chain
// (CHCD in either byte order).
Result<std::vector<ChdTrack>, ContentError> read_tracks(const ChdSource& source, const ChdHeader& header);

// The mode of a track type whose sectors are stored raw (2,352 bytes); Unknown for any other type.
TrackMode raw_track_mode(std::string_view type);

} // namespace marvex::chd
