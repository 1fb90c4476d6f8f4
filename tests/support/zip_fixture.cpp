#include "support/zip_fixture.hpp"

#include "support/temp_dir.hpp"

#include <zlib.h>

#include <cstdlib>

namespace marvex::test {

namespace {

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

std::vector<std::uint8_t> raw_deflate(const std::vector<std::uint8_t>& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
    }
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct Written {
    std::uint32_t offset;
    std::uint32_t crc;
    std::uint32_t compressed_size;
};

// Fields shared by the local header and the central-directory record, from "version needed" on.
void put_common(std::vector<std::uint8_t>& out, const ZipMember& member, const Written& written)
{
    std::uint16_t flags = 0;
    flags |= member.encrypted ? 0x0001 : 0;
    flags |= member.utf8_flag ? 0x0800 : 0;
    put16(out, 20); // version needed to extract
    put16(out, flags);
    put16(out, member.method);
    put16(out, 0);      // modification time
    put16(out, 0x21);   // modification date: 1980-01-01
    put32(out, written.crc);
    put32(out, written.compressed_size);
    put32(out, member.declared_size.value_or(static_cast<std::uint32_t>(member.data.size())));
    put16(out, static_cast<std::uint32_t>(member.name.size()));
    put16(out, 0); // extra field length
}

} // namespace

ZipMember stored_member(std::string name, std::vector<std::uint8_t> data)
{
    ZipMember member;
    member.name = std::move(name);
    member.data = std::move(data);
    return member;
}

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

std::vector<std::uint8_t> build_zip(const std::vector<ZipMember>& members)
{
    std::vector<std::uint8_t> out;
    std::vector<Written> written;
    for (const ZipMember& member : members) {
        const std::vector<std::uint8_t> payload = member.method == 8 ? raw_deflate(member.data) : member.data;
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, member.data.data(), static_cast<uInt>(member.data.size())));
        if (member.bad_crc) {
            crc ^= 0xFFFFFFFF;
        }
        const Written entry{static_cast<std::uint32_t>(out.size()), crc, static_cast<std::uint32_t>(payload.size())};
        written.push_back(entry);
        put32(out, 0x04034B50);
        put_common(out, member, entry);
        out.insert(out.end(), member.name.begin(), member.name.end());
        out.insert(out.end(), payload.begin(), payload.end());
    }
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        put32(out, 0x02014B50);
        put16(out, 20); // version made by
        put_common(out, members[i], written[i]);
        put16(out, 0); // comment length
        put16(out, 0); // disk number
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, written[i].offset);
        out.insert(out.end(), members[i].name.begin(), members[i].name.end());
    }
    const auto directory_size = static_cast<std::uint32_t>(out.size() - directory_offset);
    put32(out, 0x06054B50);
    put16(out, 0); // this disk
    put16(out, 0); // disk with the directory
    put16(out, static_cast<std::uint32_t>(members.size()));
    put16(out, static_cast<std::uint32_t>(members.size()));
    put32(out, directory_size);
    put32(out, directory_offset);
    put16(out, 0); // comment length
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
        out[i * sector_size] = static_cast<std::uint8_t>(i);
    }
    return out;
}

} // namespace marvex::test
