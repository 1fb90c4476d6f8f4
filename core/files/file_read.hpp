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
