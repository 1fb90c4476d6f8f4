#pragma once
// The CHD header: what it says, checked against the limits before anything is allocated.
#include "core/common/result.hpp"
#include "core/content/chd/chd_format.hpp"
#include "core/content/content_error.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace marvex::chd {

// The largest CHD this reader opens. A CD holds at most 99 minutes (445,500 frames, 1.09 GB of
// logical data); hunks of more than 1 MiB are beyond what any writer makes.
struct ChdLimits {
    std::uint64_t max_logical_bytes = std::uint64_t{2} << 30;
    std::uint32_t max_hunk_bytes = 1u << 20;
};

struct ChdHeader {
    std::array<std::uint32_t, kCompressorSlots> compressors{}; // 0 for none
    std::uint64_t logical_bytes = 0;
    std::uint64_t map_offset = 0;
    std::uint64_t meta_offset = 0;
    std::uint32_t hunk_bytes = 0;
    std::uint32_t unit_bytes = 0;
    std::uint32_t hunk_count = 0;
    std::array<std::uint8_t, kSha1Bytes> raw_sha1{};

    bool compressed() const { return compressors[0] != 0; }
    std::uint32_t frames_per_hunk() const { return hunk_bytes / static_cast<std::uint32_t>(kFrameBytes); }
};

// Reads the header from the first bytes of a file (all of them when the file is shorter than a
// header): "not a CHD file", an older version (with the way to convert it), a parent, an unknown
// codec, sizes beyond `limits`, a layout that is not a CD's.
Result<ChdHeader, ContentError> parse_header(std::span<const std::uint8_t> bytes, const ChdLimits& limits);

// A FourCC as text for messages: its printable characters, or its number in hexadecimal.
std::string fourcc_text(std::uint32_t value);

} // namespace marvex::chd
