#pragma once
// Writes ZIP archives for tests, byte by byte, so that names, methods, sizes and checksums can be
// chosen freely (including broken ones).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvex::test {

struct ZipMember {
    std::string name;                        // stored as these bytes
    std::vector<std::uint8_t> data;          // the uncompressed content
    std::uint16_t method = 0;                // 0 stored, 8 DEFLATE; any other number labels stored bytes
    bool encrypted = false;                  // sets the "encrypted" flag (the data stays plain)
    bool bad_crc = false;                    // records a wrong CRC-32
    bool utf8_flag = false;                  // sets the "name is UTF-8" flag
    std::optional<std::uint32_t> declared_size; // records this uncompressed size instead of the real one
};

ZipMember stored_member(std::string name, std::vector<std::uint8_t> data);
ZipMember deflated_member(std::string name, std::vector<std::uint8_t> data);
ZipMember text_member(std::string name, std::string_view text); // stored

// A whole archive: local headers with data, then the central directory and its end record.
std::vector<std::uint8_t> build_zip(const std::vector<ZipMember>& members);
void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members);

// `sectors` sectors of `sector_size` bytes, each one's first byte its index (so tests can tell them apart).
std::vector<std::uint8_t> sector_bytes(std::size_t sectors, std::size_t sector_size);

} // namespace marvex::test
