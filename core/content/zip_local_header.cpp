/*
 * Works out where each entry's local header lies and vets one such header against the archive's
 * bounds. The search turns each end record it meets in the archive's tail into a directory range,
 * then walks that range record by record beside the caller's listing. The first range that agrees
 * in full supplies the offsets; an unreadable or mismatching one only rules out that candidate,
 * and the scan goes on. ArchiveBytes::read_at serves all reads, so none of this depends on whether
 * the archive is a file or memory.
 */
#include "core/content/zip_local_header.hpp"

#include "core/common/byte_order.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace marvex {

namespace {

// Signatures are compared as little-endian numbers: the bytes 50 4B 03 04 read as 0x04034B50.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;    // "PK\3\4"
constexpr std::uint32_t kCentralRecordSignature = 0x02014B50;  // "PK\1\2"
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;      // "PK\5\6"
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064B50; // "PK\6\6"
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;   // "PK\6\7"

// Fixed parts of the records; names, extra fields and comments follow them.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
// The comment's length is a 16-bit field, so an end record starts at most 22 + 65535 = 65557 bytes
// before the archive's end.
constexpr std::size_t kMaxCommentSize = 65535;

// A 32-bit size or offset of this value is given in the entry's Zip64 extra field instead.
constexpr std::uint64_t kZip64Marker32 = 0xFFFFFFFF;
constexpr std::uint64_t kZip64Extra = 0x0001;

// Exactly `count` bytes at `offset`, or none (past the end, or unreadable).
std::optional<std::vector<std::uint8_t>> read_exact(const ArchiveBytes& archive, std::uint64_t offset,
                                                    std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    const auto got = archive.read_at(offset, bytes);
    if (!got || *got != count) {
        return std::nullopt;
    }
    return bytes;
}

// Reads a range of the archive front to back in blocks.
class RangeReader {
public:
    // `begin` must not exceed `end`, since the remaining length is an unsigned difference. The
    // archive is held by reference and must outlive the reader.
    RangeReader(const ArchiveBytes& archive, std::uint64_t begin, std::uint64_t end)
        : m_archive(archive), m_position(begin), m_end(end)
    {
    }
    bool at_end() const { return m_position == m_end; }
    // The next `count` bytes, valid until the next call; none when the range or the archive ends first.
    std::optional<std::span<const std::uint8_t>> next(std::size_t count)
    {
        if (m_end - m_position < count) {
            return std::nullopt;
        }
        // The block is still empty on the first call, so a non-empty request always loads it.
        // Later calls reload when the request is not wholly inside the block.
        if (m_position < m_block_start || m_position + count > m_block_start + m_block.size()) {
            // The new block starts at the current position, so a record that straddles the old
            // block's end is read again whole. It grows past 65536 bytes when `count` does: a
            // name, extra field and comment together can reach 3 * 65535 = 196605 bytes.
            m_block.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max(kBlock, count), m_end - m_position)));
            m_block_start = m_position;
            const auto got = m_archive.read_at(m_position, m_block);
            if (!got || *got < count) {
                // Emptied so that a later call cannot take leftover bytes for archive data.
                m_block.clear();
                return std::nullopt;
            }
            // Cut to what was really read, because the test above trusts the block's length.
            m_block.resize(*got);
        }
        const auto at = static_cast<std::size_t>(m_position - m_block_start);
        m_position += count;
        return std::span<const std::uint8_t>(m_block).subspan(at, count);
    }

private:
    static constexpr std::size_t kBlock = 65536;
    const ArchiveBytes& m_archive;
    std::uint64_t m_position;
    std::uint64_t m_end;
    std::vector<std::uint8_t> m_block;
    std::uint64_t m_block_start = 0;
};

// A range as an end record claims it; walk_directory checks it against the archive's size before
// use.
struct DirectoryRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The directory that the end record at `end_offset` names, through its Zip64 record when a Zip64 locator
// stands right before it; none when that record cannot be read.
std::optional<DirectoryRange> directory_of(const ArchiveBytes& archive, std::uint64_t end_offset,
                                           std::span<const std::uint8_t> end_record)
{
    const DirectoryRange plain{load_le(end_record, 16, 4), load_le(end_record, 12, 4)};
    // An end record this close to the start has no room for a locator before it, and the
    // subtraction below would wrap.
    if (end_offset < kZip64LocatorSize) {
        return plain;
    }
    const auto locator = read_exact(archive, end_offset - kZip64LocatorSize, kZip64LocatorSize);
    if (!locator || load_le(*locator, 0, 4) != kZip64LocatorSignature) {
        return plain;
    }
    const auto zip64_end = read_exact(archive, load_le(*locator, 8, 8), kZip64EndRecordSize);
    // Once a locator is found, the 32-bit fields are no fallback: they may hold only markers, so
    // the whole candidate is given up.
    if (!zip64_end || load_le(*zip64_end, 0, 4) != kZip64EndRecordSignature) {
        return std::nullopt;
    }
    return DirectoryRange{load_le(*zip64_end, 48, 8), load_le(*zip64_end, 40, 8)};
}

// The entry's 64-bit sizes and offset from its Zip64 extra field, for each 32-bit field that says so (the
// extra field holds them in this order). False when a needed value is missing.
bool apply_zip64_extra(std::span<const std::uint8_t> extra, std::uint64_t& size, std::uint64_t& compressed_size,
                       std::uint64_t& offset)
{
    // Without a marker the extra field is not looked at, so its absence or odd contents do not
    // matter.
    if (size != kZip64Marker32 && compressed_size != kZip64Marker32 && offset != kZip64Marker32) {
        return true;
    }
    std::size_t at = 0;
    // Each block is a 2-byte id, a 2-byte length and its data, so a block with 5 data bytes moves
    // `at` by 9. A length that runs past the end stops the loop and fails the test below.
    while (at + 4 <= extra.size() && load_le(extra, at, 2) != kZip64Extra) {
        at += 4 + static_cast<std::size_t>(load_le(extra, at + 2, 2));
    }
    if (at + 4 > extra.size()) {
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(load_le(extra, at + 2, 2));
    std::span<const std::uint8_t> values = extra.subspan(at + 4, std::min(length, extra.size() - at - 4));
    // Only marked fields take up 8 bytes. With an ordinary `size` and the other two marked, the
    // first 8 bytes are the compressed size and the next 8 the offset.
    for (std::uint64_t* field : {&size, &compressed_size, &offset}) {
        if (*field != kZip64Marker32) {
            continue;
        }
        if (values.size() < 8) {
            return false;
        }
        *field = load_le(values, 0, 8);
        values = values.subspan(8);
    }
    return true;
}

// The local header offsets of the directory's records, provided that they match `listed` one for one.
std::optional<std::vector<std::uint64_t>> walk_directory(const ArchiveBytes& archive, DirectoryRange range,
                                                         std::span<const ListedEntry> listed)
{
    // Compared by subtraction because offset + size could wrap with 64-bit values. In a 100-byte
    // archive, offset 90 with size 20 fails as 20 > 10.
    if (range.offset > archive.size() || range.size > archive.size() - range.offset) {
        return std::nullopt;
    }
    RangeReader reader(archive, range.offset, range.offset + range.size);
    std::vector<std::uint64_t> offsets;
    // The count limit keeps `listed[offsets.size()]` in range; surplus records then leave the
    // reader short of its end and fail the final test. An empty range with an empty listing
    // succeeds with no offsets.
    while (!reader.at_end() && offsets.size() < listed.size()) {
        const auto fixed = reader.next(kCentralRecordSize);
        if (!fixed || load_le(*fixed, 0, 4) != kCentralRecordSignature) {
            return std::nullopt;
        }
        // These fields are copied out before the next read, which may replace the block that
        // `fixed` points into.
        const std::uint64_t crc = load_le(*fixed, 16, 4);
        std::uint64_t compressed_size = load_le(*fixed, 20, 4);
        // Not compared with the listing, but needed to tell whether the Zip64 extra field starts
        // with a size.
        std::uint64_t size = load_le(*fixed, 24, 4);
        std::uint64_t offset = load_le(*fixed, 42, 4);
        const auto name_length = static_cast<std::size_t>(load_le(*fixed, 28, 2));
        const auto extra_length = static_cast<std::size_t>(load_le(*fixed, 30, 2));
        const auto comment_length = static_cast<std::size_t>(load_le(*fixed, 32, 2));
        const auto variable = reader.next(name_length + extra_length + comment_length);
        // The Zip64 values must be applied before the comparison, or a marker would be compared
        // with the real compressed size.
        if (!variable ||
            !apply_zip64_extra(variable->subspan(name_length, extra_length), size, compressed_size, offset) ||
            crc != listed[offsets.size()].crc || compressed_size != listed[offsets.size()].compressed_size) {
            return std::nullopt;
        }
        offsets.push_back(offset);
    }
    if (!reader.at_end() || offsets.size() != listed.size()) {
        return std::nullopt;
    }
    return offsets;
}

} // namespace

Result<std::size_t, FileError> ArchiveBytes::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    if (m_file) {
        return m_file->read_at(offset, out);
    }
    // Reading at or past the end gives 0 bytes, not an error, and keeps the subtraction below from
    // wrapping.
    if (offset >= m_bytes.size()) {
        return std::size_t{0};
    }
    const std::size_t count = std::min<std::size_t>(out.size(), m_bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(out.data(), m_bytes.data() + offset, count);
    return count;
}

std::optional<std::vector<std::uint64_t>> find_local_header_offsets(const ArchiveBytes& archive,
                                                                    std::span<const ListedEntry> listed)
{
    // For an archive of 1,000,000 bytes the tail starts at 934,443; a smaller archive than 65557
    // bytes is taken whole.
    const std::uint64_t tail_size = std::min<std::uint64_t>(archive.size(), kEndRecordSize + kMaxCommentSize);
    const std::uint64_t tail_start = archive.size() - tail_size;
    const auto tail = read_exact(archive, tail_start, static_cast<std::size_t>(tail_size));
    if (!tail || tail->size() < kEndRecordSize) {
        return std::nullopt;
    }
    // `at` starts one too high because the condition lowers it before use: a 22-byte tail gives 1,
    // so only position 0 is tried.
    for (std::size_t at = tail->size() - kEndRecordSize + 1; at-- > 0;) {
        if (load_le(*tail, at, 4) != kEndRecordSignature) {
            continue;
        }
        const auto end_record = std::span<const std::uint8_t>(*tail).subspan(at, kEndRecordSize);
        // The signature can also occur by chance or inside a comment, so a hit counts only once
        // its directory matches the listing.
        if (const auto range = directory_of(archive, tail_start + at, end_record)) {
            if (auto offsets = walk_directory(archive, *range, listed)) {
                return offsets;
            }
        }
    }
    return std::nullopt;
}

Result<void, ContentError> check_local_header(const ArchiveBytes& archive, std::uint64_t offset,
                                              std::uint64_t compressed_size)
{
    const auto bad_header = [] { return fail(ContentError::zip("invalid Zip archive: bad local file header")); };
    if (offset > archive.size() || archive.size() - offset < kLocalHeaderSize) {
        return bad_header();
    }
    std::array<std::uint8_t, kLocalHeaderSize> header{};
    const auto got = archive.read_at(offset, header);
    if (!got) {
        return fail(ContentError::io(got.error().message));
    }
    // The size of a file is the one noted at opening, so a read can still come up short here.
    if (*got != header.size()) {
        return bad_header();
    }
    if (load_le(header, 0, 4) != kLocalHeaderSignature) {
        return fail(ContentError::zip("invalid Zip archive: bad local file header signature"));
    }
    // offset + 30 <= size, and the two lengths add at most 2 * 65535: the sum cannot wrap.
    const std::uint64_t data_start = offset + kLocalHeaderSize + load_le(header, 26, 2) + load_le(header, 28, 2);
    // The first test keeps the subtraction from wrapping. In a 1000-byte archive, a header at 900
    // with a 10-byte name and no extra field puts the data at 940: 60 compressed bytes fit, 61 do
    // not.
    if (data_start > archive.size() || archive.size() - data_start < compressed_size) {
        return bad_header();
    }
    return {};
}

} // namespace marvex
