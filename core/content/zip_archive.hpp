#pragma once
// A read-only ZIP archive on libzip: opened over a regular file or over bytes in memory, entry names in
// central-directory order, whole entries read with their CRC-32 and declared size checked. libzip's error
// codes become the reader messages that the loader shows.
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/zip_local_header.hpp"
#include "core/files/file_read.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct zip;
struct zip_file;
struct zip_source;

namespace marvex {

// No single member may be larger than this: far beyond any CD, and a guard against exhausting memory.
inline constexpr std::uint64_t kMaxZipMemberSize = std::uint64_t{1} << 30;

class ZipArchive {
public:
    // Failures are `Zip` with the reader's message (e.g. "invalid Zip archive: Could not find central
    // directory end") or the system's, without the archive's name, which the loader adds.
    static Result<ZipArchive, ContentError> open_file(RegularFile file);
    // Borrows `bytes`, which must outlive the archive.
    static Result<ZipArchive, ContentError> open_bytes(std::span<const std::uint8_t> bytes);
    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    // Every entry's name (directories too) in archive order: UTF-8 as stored, other names decoded
    // from code page 437. Failures are `Zip` with the reader's message, as for opening.
    Result<std::vector<std::string>, ContentError> entry_names() const;
    // The declared uncompressed size of entry `index`, after checking that it can be read at all
    // (not encrypted, stored or DEFLATE, at most 1 GiB). Failures are `Zip` "entry {name}: {message}".
    Result<std::uint64_t, ContentError> entry_size(std::uint64_t index, const std::string& name) const;
    // The whole content of entry `index`. An entry that cannot be opened (among others: its local header is
    // damaged) is `Zip` "entry {name}: {message}"; a failure while reading (CRC-32 mismatch, more data than
    // declared, I/O) is `Io`.
    Result<std::vector<std::uint8_t>, ContentError> read_entry(std::uint64_t index, const std::string& name) const;

private:
    struct EntryInfo {
        std::uint64_t size;            // declared uncompressed size
        std::uint64_t compressed_size; // declared compressed size
    };

    ZipArchive(zip* archive, ArchiveBytes bytes) : m_zip(archive), m_bytes(std::move(bytes)) {}
    // Opens the archive in `source` (taking it over in every case) over the same bytes as `bytes`.
    static Result<ZipArchive, ContentError> open_source(zip_source* source, ArchiveBytes bytes);
    // Every entry's CRC-32 and compressed size as libzip lists them; none when an entry cannot be listed.
    std::optional<std::vector<ListedEntry>> listed_entries() const;
    Result<EntryInfo, ContentError> entry_info(std::uint64_t index, const std::string& name) const;
    // Reads an open entry to its end. Failures to find its data are `Zip` (without the entry's name).
    static Result<std::vector<std::uint8_t>, ContentError> read_open_entry(zip_file* file, std::uint64_t declared,
                                                                           std::size_t first_size);

    zip* m_zip = nullptr;
    ArchiveBytes m_bytes;
    // Where each entry's local header lies, from the same central directory as libzip's; none when no
    // directory in the archive agrees with libzip's listing.
    std::optional<std::vector<std::uint64_t>> m_local_headers;
};

} // namespace marvex
