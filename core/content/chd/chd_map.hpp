#pragma once
// The hunk map: where each hunk of the logical data is and how it is stored.
#include "core/common/result.hpp"
#include "core/content/chd/chd_header.hpp"
#include "core/content/chd/chd_source.hpp"
#include "core/content/content_error.hpp"

#include <cstdint>
#include <vector>

namespace marvex::chd {

enum class HunkKind : std::uint8_t {
    Compressed, // `length` bytes at `offset`, by the header's compressor `codec`
    Stored,     // hunk bytes at `offset`, as they are
    Copy,       // the same as the earlier hunk number `offset`
    Zero,       // all zero (an uncompressed map's empty entry)
};

struct HunkEntry {
    HunkKind kind = HunkKind::Zero;
    std::uint8_t codec = 0;
    std::uint32_t length = 0;
    std::uint64_t offset = 0;
    std::uint16_t crc = 0; // of the hunk's bytes; for Compressed and Stored hunks of a compressed map
    bool has_crc = false;
    bool copied = false; // whether a later hunk is a copy of this one
};

// The whole map, one entry per hunk, each checked to lie inside the file (and a copy to name an earlier
// hunk). A compressed map's CRC-16 is checked over its expanded entries. A copy of a copy is made to
// name the hunk that holds the bytes, and that hunk is marked as copied.
Result<std::vector<HunkEntry>, ContentError> read_map(const ChdSource& source, const ChdHeader& header);

} // namespace marvex::chd
