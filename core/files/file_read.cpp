#include "core/files/file_read.hpp"

#include "core/common/path_names.hpp"
#include "core/files/byte_buffer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

namespace marvex {

namespace {

// Blocks of a file read whole: small enough to stay in the processor's cache between being zeroed
// and being read into.
constexpr std::size_t kReadBlockBytes = std::size_t{256} << 10;

FileError out_of_memory(std::uint64_t bytes)
{
    return FileError{FileErrorKind::Other, fmt::format("{} ({} bytes)", std::strerror(ENOMEM), bytes)};
}

// Reads up to `count` bytes at `out` from the file position, or from `offset` when one is given (the
// position then stays where it is); returns the number read (short only at the end of the file).
Result<std::size_t, FileError> read_fully(int fd, std::uint8_t* out, std::size_t count,
                                          std::optional<std::uint64_t> offset = std::nullopt)
{
    std::size_t got = 0;
    while (got < count) {
        // One call asks for at most 1 GiB (1 << 30 bytes), so a 2.5 GiB request takes at least
        // three rounds.
        const std::size_t chunk = std::min<std::size_t>(count - got, std::size_t{1} << 30);
        const std::int64_t n = offset ? host_file::read_once_at(fd, out + got, chunk, *offset + got)
                                      : host_file::read_once(fd, out + got, chunk);
        if (n < 0) {
            // An interrupted call delivered nothing and `got` is unchanged, so the same range is
            // asked for again.
            if (errno == EINTR) {
                continue;
            }
            return fail(file_error_from_errno(errno));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

Result<RegularFile, FileError> RegularFile::open(const std::filesystem::path& path)
{
    auto opened = host_file::open_regular(path);
    if (!opened) {
        FileError error = std::move(opened.error());
        if (error.kind == FileErrorKind::NotRegularFile) {
            error.message = "not a regular file: " + display_path(path);
        }
        return fail(std::move(error));
    }
    return RegularFile(opened->fd, opened->size);
}

RegularFile::RegularFile(RegularFile&& other) noexcept : m_fd(other.m_fd), m_size(other.m_size)
{
    other.m_fd = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    // Without this check a self-move would close the descriptor and lose it.
    if (this != &other) {
        if (m_fd >= 0) {
            host_file::close(m_fd);
        }
        m_fd = other.m_fd;
        m_size = other.m_size;
        other.m_fd = -1;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0) {
        host_file::close(m_fd);
    }
}

Result<std::FILE*, FileError> RegularFile::into_stream() &&
{
    const int fd = m_fd;
    // Given up before the call, so that the destructor does not close a descriptor the stream
    // reads from.
    m_fd = -1;
    return host_file::read_stream(fd);
}

Result<std::size_t, FileError> RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    // Compared by subtraction because offset + out.size() could wrap around; the result 0 looks
    // like a read at the end of the file.
    if (offset > host_file::max_offset() - out.size()) {
        return std::size_t{0}; // no file reaches that far
    }
    return read_fully(m_fd, out.data(), out.size(), offset);
}

Result<RegularFile, FileError> RegularFile::duplicate() const
{
    auto fd = host_file::duplicate(m_fd);
    if (!fd) {
        return fail(std::move(fd.error()));
    }
    return RegularFile(*fd, m_size);
}

Result<std::vector<std::uint8_t>, FileError> RegularFile::read_all() const
{
    std::vector<std::uint8_t> bytes;
    try {
        const auto size = static_cast<std::size_t>(m_size);
        bytes = reserve_byte_buffer(size);
        // The buffer is filled a block at a time, each block zeroed just before it is read into, so
        // that the zeroing and the read meet the memory while it is in the cache instead of in two
        // passes over the whole image.
        Result<std::size_t, FileError> got = std::size_t{0};
        for (std::size_t filled = 0; filled < size;) {
            const std::size_t block = std::min(size - filled, kReadBlockBytes);
            bytes.resize(filled + block);
            got = read_fully(m_fd, bytes.data() + filled, block);
            if (!got) {
                return fail(std::move(got.error()));
            }
            filled += *got;
            bytes.resize(filled);
            if (*got < block) {
                break; // the file is shorter than it was
            }
        }
        // The file may have grown since it was opened: keep reading to its end. A small separate buffer
        // keeps the common case (no growth) from reallocating the whole image.
        std::vector<std::uint8_t> tail(65536);
        for (;;) {
            got = read_fully(m_fd, tail.data(), tail.size());
            if (!got) {
                return fail(std::move(got.error()));
            }
            if (*got == 0) {
                return bytes;
            }
            bytes.insert(bytes.end(), tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(*got));
        }
    } catch (const std::bad_alloc&) {
        return fail(out_of_memory(m_size));
    }
}

MappedFile::MappedFile(MappedFile&& other) noexcept : m_begin(other.m_begin), m_size(other.m_size)
{
    other.m_begin = nullptr;
    other.m_size = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        if (m_size != 0) {
            host_file::unmap(m_begin, m_size);
        }
        m_begin = other.m_begin;
        m_size = other.m_size;
        other.m_begin = nullptr;
        other.m_size = 0;
    }
    return *this;
}

MappedFile::~MappedFile()
{
    if (m_size != 0) {
        host_file::unmap(m_begin, m_size);
    }
}

Result<MappedFile, FileError> RegularFile::map_all() const
{
    if (m_size == 0) {
        return MappedFile();
    }
    auto begin = host_file::map_read_only(m_fd, m_size);
    if (!begin) {
        return fail(std::move(begin.error()));
    }
    return MappedFile(*begin, static_cast<std::size_t>(m_size));
}

Result<std::vector<std::uint8_t>, FileError> read_whole_file(const std::filesystem::path& path)
{
    auto file = RegularFile::open(path);
    if (!file) {
        return fail(std::move(file.error()));
    }
    return file->read_all();
}

} // namespace marvex
