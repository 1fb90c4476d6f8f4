#pragma once
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

struct CueEntry {
    std::string file;        // the FILE name as written (quotes removed)
    std::uint8_t number = 0; // the last TRACK number after this FILE, 0 when none
};

// Parses a sheet's text (UTF-8) into one entry per FILE statement; only FILE and TRACK count.
Result<std::vector<CueEntry>, ContentError> parse_cue_sheet(std::string_view text);

} // namespace marvex
