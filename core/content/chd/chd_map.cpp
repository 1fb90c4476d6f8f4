/*
 * Turns the map of a CHD file into one HunkEntry per hunk. An uncompressed map is a plain table of
 * block numbers; a compressed one is a bit stream that holds the types of the hunks first and then
 * the fields of each hunk, so it takes two passes over one BitReader. Both ways put each entry
 * through check_entry in hunk order. Copies are resolved last, because that step indexes the map
 * with numbers which check_entry has already bounded.
 */
#include "core/content/chd/chd_map.hpp"

#include "core/common/byte_order.hpp"
#include "core/content/chd/chd_crc16.hpp"
#include "core/content/chd/chd_huffman.hpp"

#include <fmt/format.h>

#include <utility>

namespace marvex::chd {
namespace {

ContentError bad_hunk(std::uint32_t hunk, std::string_view what)
{
    return ContentError::chd(fmt::format("bad map (hunk {} {})", hunk, what));
}

// Checks that an entry's bytes, or the hunk it copies, exist.
Result<void, ContentError> check_entry(const HunkEntry& entry, std::uint32_t hunk, const ChdSource& source,
                                       const ChdHeader& header)
{
    // Compressed and Stored leave the switch for the file bounds check below it. Copy and Zero
    // return early: a copy's `offset` is a hunk number and not a file position, and a zero hunk
    // has no bytes in the file.
    switch (entry.kind) {
    case HunkKind::Compressed:
        if (header.compressors[entry.codec] == 0) {
            return fail(bad_hunk(hunk, fmt::format("uses the empty compressor slot {}", entry.codec)));
        }
        // The length field may be up to 24 bits wide, so it can state far more than a hunk. A
        // length equal to the hunk size still passes.
        if (entry.length == 0 || entry.length > header.hunk_bytes) {
            return fail(bad_hunk(hunk, fmt::format("has the compressed length {}", entry.length)));
        }
        break;
    case HunkKind::Stored:
        break;
    case HunkKind::Copy:
        // This keeps resolve_copies within the map and lets it work in one pass. Hunk 0 can
        // therefore not be a copy, and no hunk can name itself.
        if (entry.offset >= hunk) {
            return fail(bad_hunk(hunk, fmt::format("copies hunk {}, which is not before it", entry.offset)));
        }
        return {};
    case HunkKind::Zero:
        return {};
    }
    if (!source.holds(entry.offset, entry.length)) {
        return fail(truncated(fmt::format("hunk {}", hunk), entry.offset, entry.length, source.size()));
    }
    return {};
}

// Each hunk has 4 big-endian bytes: a block number that counts in units of the hunk size. With
// hunks of 19584 bytes, block 3 is at byte 58752.
Result<std::vector<HunkEntry>, ContentError> read_uncompressed_map(const ChdSource& source, const ChdHeader& header)
{
    // The product is taken in 64 bits, as a 32-bit one would wrap from 2^30 hunks on. It is
    // checked against the file before the buffer is allocated, so a false count cannot ask for
    // more memory than the file has bytes.
    const std::uint64_t map_bytes = std::uint64_t{header.hunk_count} * 4;
    if (!source.holds(header.map_offset, map_bytes)) {
        return fail(truncated("the map", header.map_offset, map_bytes, source.size()));
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(map_bytes));
    if (auto read = source.read(header.map_offset, raw, "the map"); !read) {
        return fail(std::move(read.error()));
    }
    std::vector<HunkEntry> map(header.hunk_count);
    for (std::uint32_t hunk = 0; hunk < header.hunk_count; ++hunk) {
        const std::uint64_t block = load_be(raw.data() + 4 * std::size_t{hunk}, 4);
        // Block 0 keeps the default entry, which is HunkKind::Zero.
        if (block != 0) {
            map[hunk] = HunkEntry{HunkKind::Stored, 0, header.hunk_bytes, block * header.hunk_bytes, 0, false};
        }
        if (auto checked = check_entry(map[hunk], hunk, source, header); !checked) {
            return fail(std::move(checked.error()));
        }
    }
    return map;
}

// The fixed header before the bit stream. The stream holds no file offsets: `first_offset` is
// where the first hunk's data begins, and each later position follows from the lengths before it.
struct MapLayout {
    std::uint32_t map_bytes = 0;
    std::uint64_t first_offset = 0;
    std::uint16_t crc = 0;
    unsigned length_bits = 0;
    unsigned self_bits = 0;
};

// The hunk types, runs expanded.
Result<std::vector<std::uint8_t>, ContentError> read_types(BitReader& bits, std::uint32_t count)
{
    // The code table comes first in the stream and must be read before any type can be decoded.
    auto code = MapTypeCode::read(bits);
    if (!code) {
        return fail(std::move(code.error()));
    }
    std::vector<std::uint8_t> types;
    types.reserve(count);
    // A run code at the very start, with no type before it, repeats this one.
    std::uint8_t last = kMapCodec0;
    while (types.size() < count) {
        const std::optional<std::uint8_t> type = code->decode(bits);
        std::optional<std::size_t> repeat = 1;
        // A run code repeats the last type for this hunk and 2 + N more.
        if (type == kMapRunSmall) {
            // N = 0 gives 3 hunks and N = 15 gives 18, one below the shortest large run.
            const auto n = code->decode(bits);
            repeat = n ? std::optional<std::size_t>(3 + *n) : std::nullopt;
        } else if (type == kMapRunLarge) {
            // The high part comes first in the stream, so these two reads must keep their order.
            // High 1 and low 2 give 3 + 16 + 16 + 2 = 37 hunks.
            const auto high = code->decode(bits);
            const auto low = code->decode(bits);
            repeat = high && low ? std::optional<std::size_t>(3 + 16 + (std::size_t{*high} << 4) + *low) : std::nullopt;
        } else if (type) {
            last = *type;
        }
        // Passing this check means at least one type is added, so the loop ends.
        if (!type || !repeat || bits.overrun()) {
            return fail(ContentError::chd("bad map (a hunk type is no code)"));
        }
        // A run may reach past the last hunk only by what it repeats: cut it there.
        types.insert(types.end(), std::min<std::size_t>(*repeat, count - types.size()), last);
    }
    return types;
}

// One entry from its type and the fields that follow it in the stream; `raw` gets its 12 expanded
// bytes, which the map's CRC covers.
Result<HunkEntry, ContentError> next_entry(std::uint8_t type, BitReader& bits, const MapLayout& layout,
                                           const ChdHeader& header, std::uint64_t& offset, std::uint64_t& last_copy,
                                           std::vector<std::uint8_t>& raw)
{
    HunkEntry entry;
    std::uint8_t base = type;
    if (type <= kMapCodec3) {
        // `offset` is the running file position: a hunk of 300 bytes at 1000 puts the next stored
        // or compressed one at 1300. Copies do not move it.
        entry = HunkEntry{HunkKind::Compressed, type, bits.read(layout.length_bits), offset, 0, true};
        entry.crc = static_cast<std::uint16_t>(bits.read(16));
        offset += entry.length;
    } else if (type == kMapStored) {
        // Only the CRC is in the stream here, since the length is always a whole hunk.
        entry =
            HunkEntry{HunkKind::Stored, 0, header.hunk_bytes, offset, static_cast<std::uint16_t>(bits.read(16)), true};
        offset += header.hunk_bytes;
    } else if (type == kMapSelf || type == kMapSelfSame || type == kMapSelfNext) {
        // The two short forms build on the last copy: after a copy of hunk 40, kMapSelfSame names
        // 40 again and kMapSelfNext names 41.
        if (type == kMapSelf) {
            last_copy = bits.read(layout.self_bits);
        } else if (type == kMapSelfNext) {
            ++last_copy;
        }
        // The CRC covers the short forms as if they had been written out as kMapSelf with their
        // hunk number.
        base = kMapSelf;
        entry = HunkEntry{HunkKind::Copy, 0, 0, last_copy, 0, false};
    } else if (type == kMapParent || (type >= kMapParentSelf && type <= kMapParentNext)) {
        return fail(ContentError::chd("needs a parent CHD (its map refers to one)"));
    } else {
        return fail(ContentError::chd(fmt::format("bad map (unknown hunk type {})", type)));
    }
    // Type 1, length 3, offset 6 and CRC 2 bytes. For a copy the offset is the hunk number as the
    // stream gives it, so this has to happen before resolve_copies changes it.
    raw.push_back(base);
    append_be(raw, entry.kind == HunkKind::Copy ? 0 : entry.length, 3);
    append_be(raw, entry.offset, 6);
    append_be(raw, entry.crc, 2);
    return entry;
}

// The compressed map's header and its bit stream.
Result<std::pair<MapLayout, std::vector<std::uint8_t>>, ContentError> read_map_stream(const ChdSource& source,
                                                                                      const ChdHeader& header)
{
    std::array<std::uint8_t, kMapHeaderBytes> head{};
    if (auto read = source.read(header.map_offset, head, "the map"); !read) {
        return fail(std::move(read.error()));
    }
    const MapLayout layout{static_cast<std::uint32_t>(load_be(head.data(), 4)), load_be(head.data() + 4, 6),
                           static_cast<std::uint16_t>(load_be(head.data() + 10, 2)), head[12], head[13]};
    // 24 bits is what the three length bytes in next_entry can hold, and 32 bits is the width of a
    // hunk number.
    if (layout.length_bits > 24 || layout.self_bits > 32) {
        return fail(ContentError::chd("bad map (its field widths are out of range)"));
    }
    // `map_bytes` comes from the file and can be close to 4 GiB, so it is checked before the
    // buffer is allocated.
    if (!source.holds(header.map_offset + kMapHeaderBytes, layout.map_bytes)) {
        return fail(truncated("the map", header.map_offset + kMapHeaderBytes, layout.map_bytes, source.size()));
    }
    std::vector<std::uint8_t> stream(layout.map_bytes);
    if (auto read = source.read(header.map_offset + kMapHeaderBytes, stream, "the map"); !read) {
        return fail(std::move(read.error()));
    }
    return std::pair{layout, std::move(stream)};
}

Result<std::vector<HunkEntry>, ContentError> read_compressed_map(const ChdSource& source, const ChdHeader& header)
{
    auto read = read_map_stream(source, header);
    if (!read) {
        return fail(std::move(read.error()));
    }
    const auto& [layout, stream] = *read;
    BitReader bits(stream);
    auto types = read_types(bits, header.hunk_count);
    if (!types) {
        return fail(std::move(types.error()));
    }
    std::vector<HunkEntry> map;
    map.reserve(header.hunk_count);
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t{header.hunk_count} * kMapEntryBytes);
    std::uint64_t offset = layout.first_offset;
    std::uint64_t last_copy = 0;
    for (std::uint32_t hunk = 0; hunk < header.hunk_count; ++hunk) {
        auto entry = next_entry((*types)[hunk], bits, layout, header, offset, last_copy, raw);
        if (!entry) {
            return fail(std::move(entry.error()));
        }
        // Tested before check_entry, so that a stream that ran out is reported as such and not as
        // an odd entry.
        if (bits.overrun()) {
            return fail(ContentError::chd("bad map (its bit stream ends early)"));
        }
        if (auto checked = check_entry(*entry, hunk, source, header); !checked) {
            return fail(std::move(checked.error()));
        }
        map.push_back(*entry);
    }
    // `raw` is complete only after the last hunk, so a damaged map may be reported by one of its
    // entries first.
    if (crc16(raw) != layout.crc) {
        return fail(ContentError::chd(
            fmt::format("map CRC mismatch (the map says {:04x}, its entries give {:04x})", layout.crc, crc16(raw))));
    }
    return map;
}

// Taken in order, each copy names a hunk that is no copy: the one that its named hunk names, if any.
void resolve_copies(std::vector<HunkEntry>& map)
{
    // If hunk 3 copies 1 and hunk 5 copies 3, hunk 3 is settled by the time 5 is reached, so one
    // step takes 5 to 1. Hunk 1 is then the one marked as copied.
    for (HunkEntry& entry : map) {
        if (entry.kind == HunkKind::Copy) {
            const HunkEntry& named = map[static_cast<std::size_t>(entry.offset)];
            if (named.kind == HunkKind::Copy) {
                entry.offset = named.offset;
            }
            map[static_cast<std::size_t>(entry.offset)].copied = true;
        }
    }
}

} // namespace

Result<std::vector<HunkEntry>, ContentError> read_map(const ChdSource& source, const ChdHeader& header)
{
    auto map = header.compressed() ? read_compressed_map(source, header) : read_uncompressed_map(source, header);
    if (map) {
        resolve_copies(*map);
    }
    return map;
}

} // namespace marvex::chd
