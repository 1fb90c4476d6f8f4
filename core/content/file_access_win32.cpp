#include "core/common/path_names.hpp"
#include "core/content/file_access.hpp"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace marvex::host_file {

Result<Opened, FileError> open_regular(const std::filesystem::path& path)
{
    // The wide name reaches every file whatever the code page; binary mode reads the bytes unchanged.
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        const int code = errno;
        std::error_code ec;
        if (code == EACCES && std::filesystem::is_directory(path, ec)) {
            // Windows refuses to open a folder as a file at all.
            return fail(FileError{FileErrorKind::Other, "not a regular file: " + display_path(path)});
        }
        return fail(file_error_from_errno(code));
    }
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        const int code = errno;
        ::_close(fd);
        return fail(file_error_from_errno(code));
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        ::_close(fd);
        return fail(FileError{FileErrorKind::Other, "not a regular file: " + display_path(path)});
    }
    return Opened{fd, static_cast<std::uint64_t>(st.st_size)};
}

std::uint64_t max_offset()
{
    return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()); // off_t is 32 bits wide here
}

std::int64_t read_once(int fd, std::uint8_t* out, std::size_t count)
{
    return ::_read(fd, out, static_cast<unsigned>(count));
}

// Windows has no pread: seek, then read. Only this descriptor's own position moves, because a duplicate
// is a file object of its own (see duplicate).
std::int64_t read_once_at(int fd, std::uint8_t* out, std::size_t count, std::uint64_t offset)
{
    if (::_lseeki64(fd, static_cast<std::int64_t>(offset), SEEK_SET) < 0) {
        return -1;
    }
    return ::_read(fd, out, static_cast<unsigned>(count));
}

Result<int, FileError> duplicate(int fd)
{
    // A new file object for the same file, with a position of its own (a duplicated handle would share it).
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    const HANDLE reopened =
        ::ReOpenFile(handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (reopened == INVALID_HANDLE_VALUE) {
        const auto code = static_cast<int>(::GetLastError());
        return fail(FileError{FileErrorKind::Other, std::system_category().message(code)});
    }
    const int copy = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(reopened), _O_RDONLY | _O_BINARY);
    if (copy < 0) {
        ::CloseHandle(reopened);
        return fail(file_error_from_errno(errno));
    }
    return copy;
}

void close(int fd)
{
    ::_close(fd);
}

Result<std::FILE*, FileError> read_stream(int fd)
{
    std::FILE* stream = ::_fdopen(fd, "rb");
    if (stream == nullptr) {
        const int code = errno;
        ::_close(fd);
        return fail(file_error_from_errno(code));
    }
    return stream;
}

std::FILE* open_for_writing(const std::filesystem::path& path)
{
    return ::_wfopen(path.c_str(), L"wb");
}

void advise_huge_pages(void* /*begin*/, std::size_t /*size*/)
{
    // Windows grants large pages only to processes holding a privilege: the buffer keeps small pages.
}

} // namespace marvex::host_file
