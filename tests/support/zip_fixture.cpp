/*
 * Assembles a ZIP archive by appending to one byte vector, so the order of the calls is the layout
 * of the file and the vector's size is the current offset. build_zip goes through the members
 * twice: first it writes local headers and payloads and notes each one's offset, CRC-32 and
 * compressed size in a Written, then it writes the central directory from those notes. The end
 * records come last because they need the directory's place and size. Overrides in a member change
 * the recorded numbers, not the bytes around them.
 */
#include "tests/support/zip_fixture.hpp"

#include "tests/support/temp_dir.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace marvex::test {

namespace {

// Appends the low byte first, as ZIP wants: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped without notice, and put32 and put64 build on this order.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

constexpr std::uint32_t kInZip64Extra = 0xFFFFFFFF; // a 32-bit field whose value is in the Zip64 extra field

// What the first pass learns about a member and the central directory must repeat. The offset
// counts from the start of the output, prefix included.
struct Written {
    std::uint64_t offset;
    std::uint32_t crc;
    std::uint32_t compressed_size;
};

// The local header, the data descriptor and the central record take the size from here, so a false
// declared size is the same in all three and only the data itself contradicts it.
std::uint32_t recorded_size(const ZipMember& member)
{
    return member.declared_size.value_or(static_cast<std::uint32_t>(member.data.size()));
}

// Both headers take their flags from here, so they agree. An encrypted UTF-8 member, for example,
// gets 0x0801.
std::uint16_t flags_of(const ZipMember& member)
{
    std::uint16_t flags = 0;
    flags |= member.encrypted ? 0x0001 : 0;
    flags |= member.data_descriptor ? 0x0008 : 0;
    flags |= member.utf8_flag ? 0x0800 : 0;
    return flags;
}

void put_local_header(std::vector<std::uint8_t>& out, const ZipMember& member, const Written& written, bool zip64)
{
    put32(out, member.local_signature.value_or(0x04034B50));
    put16(out, zip64 ? 45 : 20); // version needed to extract
    put16(out, flags_of(member));
    put16(out, member.method);
    put16(out, 0);    // modification time
    put16(out, 0x21); // modification date: 1980-01-01
    // With a data descriptor the CRC-32 is left as zero here and follows the payload instead. The
    // uncompressed size below is still recorded.
    put32(out, member.data_descriptor ? 0 : written.crc);
    put32(out, zip64 ? kInZip64Extra : (member.data_descriptor ? 0 : written.compressed_size));
    put32(out, zip64 ? kInZip64Extra : recorded_size(member));
    put16(out, static_cast<std::uint32_t>(member.name.size()));
    // The Zip64 field takes 20 bytes: id and length of 2 each, then two 8-byte sizes. An override
    // changes only this number, so a reader that trusts it looks for the payload in the wrong
    // place.
    put16(out, member.local_extra_length.value_or(static_cast<std::uint16_t>((zip64 ? 20 : 0) + member.extra.size())));
    out.insert(out.end(), member.name.begin(), member.name.end());
    if (zip64) {
        put16(out, 0x0001);
        put16(out, 16);
        // The uncompressed size comes first in the Zip64 field, the reverse of the order in the
        // header and the data descriptor.
        put64(out, recorded_size(member));
        put64(out, written.compressed_size);
    }
    out.insert(out.end(), member.extra.begin(), member.extra.end());
}

void put_data_descriptor(std::vector<std::uint8_t>& out, const ZipMember& member, const Written& written, bool zip64)
{
    put32(out, 0x08074B50);
    put32(out, written.crc);
    // Zip64 widens both sizes to 8 bytes, which makes the descriptor 24 bytes long instead of 16.
    if (zip64) {
        put64(out, written.compressed_size);
        put64(out, recorded_size(member));
    } else {
        put32(out, written.compressed_size);
        put32(out, recorded_size(member));
    }
}

void put_central_record(std::vector<std::uint8_t>& out, const ZipMember& member, const Written& written, bool zip64)
{
    // The override reaches only the directory; the member itself stays where it was written.
    const std::uint64_t offset = member.recorded_offset.value_or(written.offset);
    put32(out, 0x02014B50);
    put16(out, zip64 ? 45 : 20); // version made by
    put16(out, zip64 ? 45 : 20); // version needed to extract
    put16(out, flags_of(member));
    put16(out, member.method);
    put16(out, 0);    // modification time
    put16(out, 0x21); // modification date: 1980-01-01
    // The CRC-32 and sizes are given here even when a data descriptor is used, so a reader that
    // starts from the directory does not need the descriptor.
    put32(out, written.crc);
    put32(out, zip64 ? kInZip64Extra : written.compressed_size);
    put32(out, zip64 ? kInZip64Extra : recorded_size(member));
    put16(out, static_cast<std::uint32_t>(member.name.size()));
    // Here the Zip64 field takes 28 bytes, 4 for id and length and 24 for its values, because it
    // also holds the offset.
    put16(out, static_cast<std::uint32_t>((zip64 ? 28 : 0) + member.extra.size())); // extra field length
    put16(out, 0);                                                                  // comment length
    put16(out, 0);                                                                  // disk number
    put16(out, 0);                                                                  // internal attributes
    put32(out, 0);                                                                  // external attributes
    put32(out, zip64 ? kInZip64Extra : static_cast<std::uint32_t>(offset));
    out.insert(out.end(), member.name.begin(), member.name.end());
    if (zip64) {
        put16(out, 0x0001);
        put16(out, 24);
        put64(out, recorded_size(member));
        put64(out, written.compressed_size);
        put64(out, offset);
    }
    out.insert(out.end(), member.extra.begin(), member.extra.end());
}

// Must run directly after the last central record: the current end of the output serves both as
// the end of the directory and as the place of this record, which the locator then points to.
void put_zip64_end(std::vector<std::uint8_t>& out, std::uint64_t count, std::uint64_t directory_offset)
{
    const std::uint64_t directory_size = out.size() - directory_offset;
    const std::uint64_t record_offset = out.size();
    put32(out, 0x06064B50);
    // Counts what follows this field: two versions (4), two disk numbers (8) and four 8-byte
    // values (32).
    put64(out, 44); // size of the rest of this record
    put16(out, 45); // version made by
    put16(out, 45); // version needed to extract
    put32(out, 0);  // this disk
    put32(out, 0);  // disk with the directory
    // The count is written twice, for this disk and for the whole archive, which are the same with
    // a single disk.
    put64(out, count);
    put64(out, count);
    put64(out, directory_size);
    put64(out, directory_offset);
    put32(out, 0x07064B50); // the locator
    put32(out, 0);          // disk with the Zip64 end record
    put64(out, record_offset);
    put32(out, 1); // number of disks
}

} // namespace

std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> data, int level, int strategy, int flush,
                                      std::size_t chunk)
{
    z_stream stream{};
    // Negative window bits make zlib leave out its own header and checksum, since ZIP members hold
    // bare DEFLATE data.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
        std::abort();
    }
    // Each flush can add a few bytes that deflateBound does not count, so 16 are reserved per
    // piece. Ten bytes in chunks of 4 make 10 / 4 + 1 = 3 pieces: 4, 4 and 2.
    const std::size_t pieces = chunk == 0 ? 1 : data.size() / chunk + 1;
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + pieces * 16);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    std::size_t at = 0;
    // The body runs at least once, so empty data still yields a complete, finished stream.
    do {
        const std::size_t size = chunk == 0 ? data.size() : std::min(chunk, data.size() - at);
        stream.next_in = const_cast<Bytef*>(data.data() + at);
        stream.avail_in = static_cast<uInt>(size);
        at += size;
        const int mode = at == data.size() ? Z_FINISH : flush;
        // The output is never enlarged, so each call must take its whole piece and the last must
        // end the stream. Anything else means a bad argument or too little room, and the test
        // program stops.
        if (deflate(&stream, mode) != (mode == Z_FINISH ? Z_STREAM_END : Z_OK) || stream.avail_in != 0) {
            std::abort();
        }
    } while (at < data.size());
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

ZipMember stored_member(std::string name, std::vector<std::uint8_t> data)
{
    ZipMember member;
    member.name = std::move(name);
    member.data = std::move(data);
    return member;
}

// The data stays uncompressed here; build_zip compresses it, as it needs the plain bytes for the
// CRC-32 and size.
ZipMember deflated_member(std::string name, std::vector<std::uint8_t> data)
{
    ZipMember member = stored_member(std::move(name), std::move(data));
    member.method = 8;
    return member;
}

ZipMember text_member(std::string name, std::string_view text)
{
    return stored_member(std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> build_zip(const std::vector<ZipMember>& members, const ZipLayout& layout)
{
    std::vector<std::uint8_t> out = layout.prefix;
    std::vector<Written> written;
    for (const ZipMember& member : members) {
        const std::vector<std::uint8_t> payload =
            member.method != 8 ? member.data : (member.deflated ? *member.deflated : raw_deflate(member.data));
        std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(0, member.data.data(), static_cast<uInt>(member.data.size())));
        // Flipping every bit makes certain that the result differs from the right value.
        if (member.bad_crc) {
            crc ^= 0xFFFFFFFF;
        }
        // Taken before the header is appended, so the offset is that of the local header and not
        // of the payload.
        const Written entry{out.size(), crc, static_cast<std::uint32_t>(payload.size())};
        written.push_back(entry);
        put_local_header(out, member, entry, layout.zip64);
        out.insert(out.end(), payload.begin(), payload.end());
        if (member.data_descriptor) {
            put_data_descriptor(out, member, entry, layout.zip64);
        }
    }
    const std::uint64_t directory_offset = out.size();
    for (std::size_t i = 0; i < members.size(); ++i) {
        put_central_record(out, members[i], written[i], layout.zip64);
    }
    // Measured before the Zip64 records are appended, which would otherwise be counted as part of
    // the directory.
    const std::uint64_t directory_size = out.size() - directory_offset;
    if (layout.zip64) {
        put_zip64_end(out, members.size(), directory_offset);
    }
    put32(out, 0x06054B50);
    put16(out, 0); // this disk
    put16(out, 0); // disk with the directory
    // With Zip64 the counts, size and offset hold all ones, which sends the reader to the Zip64
    // end record for the real values.
    put16(out, layout.zip64 ? 0xFFFF : static_cast<std::uint32_t>(members.size()));
    put16(out, layout.zip64 ? 0xFFFF : static_cast<std::uint32_t>(members.size()));
    put32(out, layout.zip64 ? kInZip64Extra : static_cast<std::uint32_t>(directory_size));
    put32(out, layout.zip64 ? kInZip64Extra : static_cast<std::uint32_t>(directory_offset));
    put16(out, static_cast<std::uint32_t>(layout.comment.size()));
    out.insert(out.end(), layout.comment.begin(), layout.comment.end());
    // The zeros are not part of the comment length, so a reader has to search backwards past them
    // for the end record.
    out.insert(out.end(), layout.trailing_zeros, 0);
    return out;
}

void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members)
{
    write_file(path, build_zip(members));
}

std::vector<std::uint8_t> sector_bytes(std::size_t sectors, std::size_t sector_size)
{
    std::vector<std::uint8_t> out(sectors * sector_size, 0x5A);
    for (std::size_t i = 0; i < sectors; ++i) {
        // The index is cut to one byte, so sector 256 starts with 0 again, like sector 0.
        out[i * sector_size] = static_cast<std::uint8_t>(i);
    }
    return out;
}

} // namespace marvex::test
