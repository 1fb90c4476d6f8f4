#pragma once
// A CHD version 5 writer for the tests: a CD's tracks as chdman lays them out (frames of 2,448 bytes,
// each track padded to a multiple of 4 frames, audio byte-swapped, CHT2 metadata), every hunk
// compressed by one CD codec (or the file uncompressed), hunks equal to an earlier one written as
// copies, and damage on request. Its map uses a plain code for the hunk types (every type 4 bits).
#include "tests/support/chd_discs.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marvex::test {

struct ChdWriteOptions {
    std::string codec = "cdzl"; // "none" (an uncompressed file), "cdzl", "cdzs", "cdlz", "cdfl"
    bool copies = true;         // a hunk equal to an earlier one becomes a copy of it
    std::uint32_t frames_per_hunk = 8;
    bool remove_ecc = true;         // sync and parity removed where they verify (the cd codecs' bitmap)
    bool wrong_hunk_crc = false;    // the first compressed hunk's CRC-16 in the map is off by one
    bool wrong_map_crc = false;     // the map's CRC-16 is off by one
    bool damage_first_hunk = false; // 16 bytes in the middle of the first compressed hunk are flipped
    std::string metadata = "CHT2";  // or "CHTR" (four fields), "CHCD" (the binary table), "CHCD little-endian"
};

std::vector<std::uint8_t> write_chd(std::span<const BinTrack> tracks, const ChdWriteOptions& options = {});

} // namespace marvex::test
