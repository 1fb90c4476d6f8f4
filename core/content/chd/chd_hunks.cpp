/*
 * Hands out a hunk's bytes by number. `read` follows a copy to the hunk it names, tries the cache,
 * and otherwise has `decode` fill `m_hunk` and check its CRC. Only hunks that the map marks as
 * `copied` enter the cache, which is kept in order of last use; the others are returned straight
 * from `m_hunk`. The span returned is a view of the reader's own buffers, so use it before the
 * next `read`.
 */
#include "core/content/chd/chd_hunks.hpp"

#include "core/content/chd/chd_crc16.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace marvex::chd {

HunkReader::HunkReader(const ChdSource& source, const ChdHeader& header, const std::vector<HunkEntry>& map)
    : m_source(source), m_header(header), m_map(map), m_hunk(header.hunk_bytes)
{
}

const std::vector<std::uint8_t>* HunkReader::cached(std::uint32_t hunk)
{
    const auto found = std::find_if(m_cache.begin(), m_cache.end(), [&](const Cached& c) { return c.hunk == hunk; });
    if (found == m_cache.end()) {
        return nullptr;
    }
    // Moves the found slot to the front and the ones before it back by one: a, b, c becomes c, a,
    // b when c is hit.
    std::rotate(m_cache.begin(), found, found + 1);
    return &m_cache.front().bytes;
}

Result<void, ContentError> HunkReader::decode(std::uint32_t hunk, std::span<std::uint8_t> out)
{
    const HunkEntry& entry = m_map[hunk];
    switch (entry.kind) {
    // Returns at once, so a zero hunk is not compared with a CRC.
    case HunkKind::Zero:
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return {};
    case HunkKind::Copy:
        return fail(ContentError::chd(fmt::format("hunk {} is a copy", hunk))); // resolved by read()
    case HunkKind::Stored:
        if (auto got = m_source.read(entry.offset, out, fmt::format("hunk {}", hunk)); !got) {
            return fail(std::move(got.error()));
        }
        break;
    case HunkKind::Compressed: {
        m_compressed.resize(entry.length);
        if (auto got = m_source.read(entry.offset, m_compressed, fmt::format("hunk {}", hunk)); !got) {
            return fail(std::move(got.error()));
        }
        const std::uint32_t codec = m_header.compressors[entry.codec];
        if (auto done = m_decoder.decode(codec, m_compressed, out); !done) {
            return fail(ContentError::chd(
                fmt::format("hunk {} does not decompress ({}, {})", hunk, fourcc_text(codec), done.error())));
        }
        break;
    }
    }
    // The CRC is that of the hunk's final bytes, after decompression, so it also catches a decoder
    // that succeeds with wrong data.
    if (entry.has_crc && crc16(out) != entry.crc) {
        return fail(ContentError::chd(fmt::format("hunk {} CRC mismatch (the map says {:04x}, its bytes give {:04x})",
                                                  hunk, entry.crc, crc16(out))));
    }
    return {};
}

Result<std::span<const std::uint8_t>, ContentError> HunkReader::read(std::uint32_t hunk)
{
    // For a copy, `offset` is a hunk number and not a place in the file. Only one step is
    // followed: a copy that names another copy ends in the error in `decode`.
    const std::uint32_t source =
        m_map[hunk].kind == HunkKind::Copy ? static_cast<std::uint32_t>(m_map[hunk].offset) : hunk;
    if (const std::vector<std::uint8_t>* bytes = cached(source)) {
        return std::span<const std::uint8_t>(*bytes);
    }
    if (auto done = decode(source, m_hunk); !done) {
        return fail(std::move(done.error()));
    }
    if (!m_map[source].copied) {
        return std::span<const std::uint8_t>(m_hunk);
    }
    // Until the cache is full a new slot is added at the back, and the rotation brings it forward;
    // after that the rotation brings the least used slot, which is overwritten. This comes after
    // decoding, so a failed hunk displaces nothing.
    if (m_cache.size() < kCacheSlots) {
        m_cache.push_back(Cached{source, {}});
    }
    std::rotate(m_cache.begin(), m_cache.end() - 1, m_cache.end()); // the last (least used) slot first
    m_cache.front().hunk = source;
    // Copied, not moved, because `m_hunk` has to keep its size for the next decode.
    m_cache.front().bytes = m_hunk;
    return std::span<const std::uint8_t>(m_cache.front().bytes);
}

} // namespace marvex::chd
