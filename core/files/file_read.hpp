#pragma once
// Reading whole files: only regular files are opened, "not found" is told apart from other failures,
// and running out of memory is a failure value.
#include "core/common/result.hpp"
#include "platform/file_access.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marvex {

// A read-only mapping of a whole file (see RegularFile::map_all); unmapped when destroyed. An empty
// file maps to no bytes without asking the system.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {m_begin, m_size}; }

private:
    friend class RegularFile;
    MappedFile(const std::uint8_t* begin, std::size_t size) : m_begin(begin), m_size(size) {}

    const std::uint8_t* m_begin = nullptr;
    std::size_t m_size = 0;
};

// An open regular file. Opening never blocks (a FIFO is refused before anything is read from it).
class RegularFile {
public:
    static Result<RegularFile, FileError> open(const std::filesystem::path& path);
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // The size the file had when it was opened.
    std::uint64_t size() const { return m_size; }
    // Reads from the start to the end of the file.
    Result<std::vector<std::uint8_t>, FileError> read_all() const;
    // Maps the file's first `size()` bytes read-only: pages are read from the file when first touched,
    // so a pass over a few bytes of each sector of a large image costs a fraction of reading it whole.
    // The mapping shows the file as it is when read, not as it was when mapped; where a file can be
    // cut short under a mapping, see host_file::report_mapped_file_cut_short.
    Result<MappedFile, FileError> map_all() const;
    // Reads up to `out.size()` bytes at `offset` (fewer only at the end of the file); the position
    // that `read_all` reads from is not moved.
    Result<std::size_t, FileError> read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // A second handle of the same open file.
    Result<RegularFile, FileError> duplicate() const;
    // Hands the file over to a C stream reading it from its position.
    Result<std::FILE*, FileError> into_stream() &&;

private:
    RegularFile(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Opens and reads a regular file whole.
Result<std::vector<std::uint8_t>, FileError> read_whole_file(const std::filesystem::path& path);

} // namespace marvex
