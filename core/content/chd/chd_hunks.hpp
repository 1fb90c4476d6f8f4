#pragma once
// Reads hunks by number: stored, compressed (CRC-16 checked), copies of earlier hunks, or zero. The
// hunks that copies name are kept in a small cache, since a copy names the same hunk again and again
// (a disc's empty sectors all copy the first empty hunk).
#include "core/common/result.hpp"
#include "core/content/chd/chd_cd_codec.hpp"
#include "core/content/chd/chd_header.hpp"
#include "core/content/chd/chd_map.hpp"
#include "core/content/chd/chd_source.hpp"
#include "core/content/content_error.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace marvex::chd {

class HunkReader {
public:
    HunkReader(const ChdSource& source, const ChdHeader& header, const std::vector<HunkEntry>& map);

    // The hunk's `hunk bytes`, valid until the next call; "hunk N: ..." when it cannot be read.
    Result<std::span<const std::uint8_t>, ContentError> read(std::uint32_t hunk);

private:
    struct Cached {
        std::uint32_t hunk = 0;
        std::vector<std::uint8_t> bytes;
    };
    static constexpr std::size_t kCacheSlots = 16;

    Result<void, ContentError> decode(std::uint32_t hunk, std::span<std::uint8_t> out);
    const std::vector<std::uint8_t>* cached(std::uint32_t hunk);

    const ChdSource& m_source;
    const ChdHeader& m_header;
    const std::vector<HunkEntry>& m_map;
    CdHunkDecoder m_decoder;
    std::vector<std::uint8_t> m_compressed;
    std::vector<std::uint8_t> m_hunk;
    std::vector<Cached> m_cache; // the most recently used first
};

} // namespace marvex::chd
