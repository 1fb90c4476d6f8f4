#include "core/content/file_read.hpp"

#include "core/content/byte_buffer.hpp"
#include "core/content/path_names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#include <system_error>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace marvex {

namespace {

#if defined(_WIN32)
using FileOffset = std::int64_t; // off_t is 32 bits wide there

// Windows has no pread: seek, then read. Only this descriptor's own position moves, because a duplicate
// is a file object of its own (see RegularFile::duplicate).
ssize_t pread(int fd, void* out, std::size_t count, std::int64_t offset)
{
    if (::_lseeki64(fd, offset, SEEK_SET) < 0) {
        return -1;
    }
    return ::_read(fd, out, static_cast<unsigned>(count));
}
#else
using FileOffset = off_t;
using ::pread;
#endif

FileError system_error(int code)
{
    const FileErrorKind kind = (code == ENOENT || code == ENOTDIR) ? FileErrorKind::NotFound : FileErrorKind::Other;
    return FileError{kind, std::strerror(code)};
}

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
        const std::size_t chunk = std::min<std::size_t>(count - got, std::size_t{1} << 30);
        const ssize_t n =
            offset ? pread(fd, out + got, chunk, static_cast<FileOffset>(*offset + got)) : ::read(fd, out + got, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(system_error(errno));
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
#if defined(_WIN32)
    // The wide name reaches every file whatever the code page; binary mode reads the bytes unchanged.
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        const int code = errno;
        std::error_code ec;
        if (code == EACCES && std::filesystem::is_directory(path, ec)) {
            // Windows refuses to open a folder as a file at all.
            return fail(FileError{FileErrorKind::Other, "not a regular file: " + display_path(path)});
        }
        return fail(system_error(code));
    }
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(system_error(code));
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        ::close(fd);
        return fail(FileError{FileErrorKind::Other, "not a regular file: " + display_path(path)});
    }
#else
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return fail(system_error(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(system_error(code));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(FileError{FileErrorKind::Other, "not a regular file: " + display_path(path)});
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
#endif
    return RegularFile(fd, static_cast<std::uint64_t>(st.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept : m_fd(other.m_fd), m_size(other.m_size)
{
    other.m_fd = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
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
        ::close(m_fd);
    }
}

int RegularFile::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

Result<std::size_t, FileError> RegularFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<FileOffset>::max());
    if (offset > kMaxOffset - out.size()) {
        return std::size_t{0}; // no file reaches that far
    }
    return read_fully(m_fd, out.data(), out.size(), offset);
}

Result<RegularFile, FileError> RegularFile::duplicate() const
{
#if defined(_WIN32)
    // A new file object for the same file, with a position of its own (a duplicated handle would share it).
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(m_fd));
    const HANDLE reopened = ::ReOpenFile(handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (reopened == INVALID_HANDLE_VALUE) {
        const auto code = static_cast<int>(::GetLastError());
        return fail(FileError{FileErrorKind::Other, std::system_category().message(code)});
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(reopened), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(reopened);
        return fail(system_error(errno));
    }
#else
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return fail(system_error(errno));
    }
#endif
    return RegularFile(fd, m_size);
}

Result<std::vector<std::uint8_t>, FileError> RegularFile::read_all()
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = make_byte_buffer(static_cast<std::size_t>(m_size));
        auto got = read_fully(m_fd, bytes.data(), bytes.size());
        if (!got) {
            return fail(std::move(got.error()));
        }
        bytes.resize(*got);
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

Result<std::vector<std::uint8_t>, FileError> read_whole_file(const std::filesystem::path& path)
{
    auto file = RegularFile::open(path);
    if (!file) {
        return fail(std::move(file.error()));
    }
    return file->read_all();
}

} // namespace marvex
