#pragma once
// A read-only ZIP archive on libzip: opened over a regular file or over bytes in memory, entry names in
// central-directory order, whole entries read with their CRC-32 and declared size checked. libzip's error
// codes become the reader messages that the loader shows.
#include "common/result.hpp"
#include "content/content_error.hpp"
#include "content/file_read.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct zip;

namespace marvex {

// No single member may be larger than this: far beyond any CD, and a guard against exhausting memory.
inline constexpr std::uint64_t kMaxZipMemberSize = std::uint64_t{1} << 30;

class ZipArchive {
public:
    // Failures carry the reader's message (e.g. "invalid Zip archive: Could not find central directory end").
    static Result<ZipArchive, std::string> open_file(RegularFile file);
    // Borrows `bytes`, which must outlive the archive.
    static Result<ZipArchive, std::string> open_bytes(std::span<const std::uint8_t> bytes);
    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    // Every entry's name (directories too) in archive order: UTF-8 as stored, other names decoded
    // from code page 437.
    Result<std::vector<std::string>, std::string> entry_names() const;
    // The declared uncompressed size of entry `index`, after checking that it can be read at all
    // (not encrypted, stored or DEFLATE, at most 1 GiB). Failures are `Zip` "entry {name}: {message}".
    Result<std::uint64_t, ContentError> entry_size(std::uint64_t index, const std::string& name) const;
    // The whole content of entry `index`. An entry that cannot be opened is `Zip` "entry {name}: {message}";
    // a failure while reading (CRC-32 mismatch, more data than declared, I/O) is `Io`.
    Result<std::vector<std::uint8_t>, ContentError> read_entry(std::uint64_t index, const std::string& name) const;

private:
    explicit ZipArchive(zip* archive) : m_zip(archive) {}

    zip* m_zip = nullptr;
};

} // namespace marvex
