#pragma once
// Writes ZIP archives for tests, byte by byte, so that names, methods, sizes and checksums can be
// chosen freely (including broken ones).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvex::test {

struct ZipMember {
    std::string name;                           // stored as these bytes
    std::vector<std::uint8_t> data;             // the uncompressed content
    std::uint16_t method = 0;                   // 0 stored, 8 DEFLATE; any other number labels stored bytes
    bool encrypted = false;                     // sets the "encrypted" flag (the data stays plain)
    bool bad_crc = false;                       // records a wrong CRC-32
    bool utf8_flag = false;                     // sets the "name is UTF-8" flag
    std::optional<std::uint32_t> declared_size; // records this uncompressed size instead of the real one
    // As streaming writers do: the local header records no CRC-32 or compressed size, and a data descriptor
    // with the real values follows the data.
    bool data_descriptor = false;
    // Damage to the local header (the central directory stays right): another signature, an extra-field
    // length whose bytes are not there, or a directory record that points somewhere else.
    std::optional<std::uint32_t> local_signature;
    std::optional<std::uint16_t> local_extra_length;
    std::optional<std::uint64_t> recorded_offset;
    // Further extra fields (id, length, data each), written after any Zip64 field in both headers.
    std::vector<std::uint8_t> extra;
    // With method 8: these DEFLATE bytes are stored instead of compressing `data` (another encoder's
    // stream, or a broken one); the CRC-32 and size still describe `data`.
    std::optional<std::vector<std::uint8_t>> deflated;
};

// How the archive around the members is laid out.
struct ZipLayout {
    bool zip64 = false;               // Zip64 records: sizes and offsets in extra fields, a Zip64 end record
    std::string comment;              // the archive comment after the end record
    std::size_t trailing_zeros = 0;   // zero bytes after everything (as tar-like writers pad their output)
    std::vector<std::uint8_t> prefix; // bytes before the first member, counted in the offsets (a self-extractor's stub)
};

// A raw DEFLATE stream of `data` from zlib at `level` with `strategy` (zlib's numbers), flushed with
// `flush` after every `chunk` bytes (0: in one piece). The defaults are those of deflated members:
// the fastest level, the default strategy.
std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> data, int level = 1, int strategy = 0,
                                      int flush = 0, std::size_t chunk = 0);

ZipMember stored_member(std::string name, std::vector<std::uint8_t> data);
ZipMember deflated_member(std::string name, std::vector<std::uint8_t> data);
ZipMember text_member(std::string name, std::string_view text); // stored

// A whole archive: local headers with data, then the central directory and its end record.
std::vector<std::uint8_t> build_zip(const std::vector<ZipMember>& members, const ZipLayout& layout = {});
void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members);

// `sectors` sectors of `sector_size` bytes, each one's first byte its index (so tests can tell them apart).
std::vector<std::uint8_t> sector_bytes(std::size_t sectors, std::size_t sector_size);

} // namespace marvex::test
