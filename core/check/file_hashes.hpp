#pragma once
// The hashes that reference lists give for a file: its size, CRC-32 (zlib's), MD5 and SHA-1.
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace marvex::check {

struct FileHashes {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    std::array<std::uint8_t, 16> md5{};
    std::array<std::uint8_t, 20> sha1{};
    bool operator==(const FileHashes&) const = default;
};

// Hashes `bytes` in pieces, adding each piece's length to `done` (when given) once it is hashed.
FileHashes hash_file(std::span<const std::uint8_t> bytes, std::atomic<std::uint64_t>* done = nullptr);

} // namespace marvex::check
