#pragma once
// The local file headers of a ZIP archive, checked beside libzip. libzip finds an entry's data through
// the offset in the entry's central-directory record and takes whatever lies there for its local header
// (it reads only the name and extra-field lengths), so a damaged header would go unnoticed. These
// functions find the same offsets in the archive's own central directory and check each header before
// its entry is read.
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/files/file_read.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marvex {

// The bytes of an archive: an open file read at offsets, or bytes in memory.
class ArchiveBytes {
public:
    // Borrows `bytes`, which must outlive this object.
    explicit ArchiveBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes), m_size(bytes.size()) {}
    explicit ArchiveBytes(RegularFile file) : m_file(std::move(file)), m_size(m_file->size()) {}

    // The archive's size (for a file, when it was opened).
    std::uint64_t size() const { return m_size; }
    // Reads up to `out.size()` bytes at `offset`: fewer only at the end. Only a file can fail.
    Result<std::size_t, FileError> read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    std::span<const std::uint8_t> m_bytes;
    std::optional<RegularFile> m_file;
    std::uint64_t m_size = 0;
};

// What libzip reports of one entry, to tell its central directory from other candidates.
struct ListedEntry {
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
};

// The local header offset of every entry, in central-directory order, from the directory whose records
// match `listed` one for one (same count, CRC-32 values and compressed sizes). End-of-directory
// records in the archive's last 64 KiB are tried from the end backwards, each with its Zip64 record
// when one precedes it. None when no directory matches.
std::optional<std::vector<std::uint64_t>> find_local_header_offsets(const ArchiveBytes& archive,
                                                                    std::span<const ListedEntry> listed);

// Checks the local header at `offset` of an entry whose compressed data is `compressed_size` bytes:
// the header lies inside the archive, starts with the local header signature, and its name and
// extra-field lengths leave the data inside the archive. A fault is `Zip` with the reader's message
// (without the entry's name); a failure to read is `Io`.
Result<void, ContentError> check_local_header(const ArchiveBytes& archive, std::uint64_t offset,
                                              std::uint64_t compressed_size);

} // namespace marvex
