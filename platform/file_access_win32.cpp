#include "platform/file_access.hpp"

#include <algorithm>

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
namespace {

FileError not_a_regular_file()
{
    return FileError{FileErrorKind::NotRegularFile, "not a regular file", 0};
}

// Whether `path` names a device rather than a file: a name in the device namespace (\\.\NAME), or a
// last component that is one of the reserved device names (CON, CONIN$, CONOUT$, PRN, AUX, NUL, COM0-9,
// LPT0-9, in any case), alone or before an extension, trailing spaces and dots ignored.
bool names_a_device(const std::filesystem::path& path)
{
    const std::wstring& whole = path.native();
    if (whole.starts_with(L"\\\\.\\") || whole.starts_with(L"//./")) {
        return true;
    }
    std::wstring name = path.filename().native();
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') {
        name.pop_back();
    }
    for (wchar_t& c : name) {
        c = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
    if (name == L"CON" || name == L"CONIN$" || name == L"CONOUT$" || name == L"PRN" || name == L"AUX" ||
        name == L"NUL") {
        return true;
    }
    return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name[3] >= L'0' &&
           name[3] <= L'9';
}

// Whether `path` names a pipe (\\.\pipe\NAME, either slash, any letter case).
bool names_a_pipe(const std::filesystem::path& path)
{
    std::wstring whole = path.native();
    for (wchar_t& c : whole) {
        c = c == L'/' ? L'\\' : ((c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c);
    }
    return whole.starts_with(L"\\\\.\\pipe\\");
}

// The C runtime's error number for the Windows errors that finding a path can meet.
FileError file_error_from_windows(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return file_error_from_errno(ENOENT);
    case ERROR_ACCESS_DENIED:
        return file_error_from_errno(EACCES);
    default:
        return FileError{FileErrorKind::Other, std::system_category().message(static_cast<int>(error)), 0};
    }
}

} // namespace

Result<Opened, FileError> open_regular(const std::filesystem::path& path)
{
    // The wide name reaches every file whatever the code page; binary mode reads the bytes unchanged.
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        const int code = errno;
        std::error_code ec;
        // Windows refuses to open a folder as a file at all, and a device can fail to open where it has
        // nothing behind it (CON without a console): both are refused as what they are. A name that is
        // not found stays not found (newer Windows reads CON.txt as a file name).
        const bool device = code != ENOENT && names_a_device(path);
        if ((code == EACCES && std::filesystem::is_directory(path, ec)) || device) {
            return fail(not_a_regular_file());
        }
        return fail(file_error_from_errno(code));
    }
    // Only files on a disk are read: devices (NUL, CON, COM1, also with an extension) and pipes are
    // refused before anything is asked of them, whatever state they are in.
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        ::_close(fd);
        return fail(not_a_regular_file());
    }
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        const int code = errno;
        ::_close(fd);
        return fail(file_error_from_errno(code));
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        ::_close(fd);
        return fail(not_a_regular_file());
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

bool same_path_text(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Windows file names do not differ by letter case.
    std::wstring x = a.native();
    std::wstring y = b.native();
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    std::transform(x.begin(), x.end(), x.begin(), lower);
    std::transform(y.begin(), y.end(), y.begin(), lower);
    return x == y;
}

Result<PathNode, FileError> path_node(const std::filesystem::path& path)
{
    if (names_a_pipe(path)) {
        return PathNode::Pipe; // opening one to look at it would take one of its instances
    }
    const HANDLE handle =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            // A device with nothing behind it (CON without a console) is still a device.
            return names_a_device(path) ? PathNode::Device : PathNode::Missing;
        }
        return fail(file_error_from_windows(error));
    }
    PathNode node = PathNode::Other;
    switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        node = PathNode::Device;
        break;
    case FILE_TYPE_PIPE:
        node = PathNode::Pipe;
        break;
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool folder =
            ::GetFileInformationByHandle(handle, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        node = folder ? PathNode::Folder : PathNode::RegularFile;
        break;
    }
    default:
        break;
    }
    ::CloseHandle(handle);
    return node;
}

Result<void, FileError> folder_takes_new_files(const std::filesystem::path& folder)
{
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return fail(file_error_from_windows(::GetLastError()));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return fail(file_error_from_errno(ENOENT)); // Windows takes a file on the path for a missing folder
    }
    // Whether writing is granted is a matter of access lists that only an attempt can tell.
    return {};
}

Result<const std::uint8_t*, FileError> map_read_only(int fd, std::uint64_t size)
{
    if (size == 0 || size > std::numeric_limits<std::size_t>::max()) {
        return fail(file_error_from_errno(EINVAL));
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    const HANDLE mapping = ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
        return fail(file_error_from_windows(::GetLastError()));
    }
    void* begin = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
    const DWORD error = ::GetLastError();
    ::CloseHandle(mapping); // the view keeps the mapping open
    if (begin == nullptr) {
        return fail(file_error_from_windows(error));
    }
    return static_cast<const std::uint8_t*>(begin);
}

void unmap(const std::uint8_t* begin, std::uint64_t /*size*/)
{
    ::UnmapViewOfFile(begin);
}

void report_mapped_file_cut_short(std::string /*message*/)
{
    // Windows refuses to cut a file short while a view of it is mapped: no read can fall past its end.
}

void advise_huge_pages(void* /*begin*/, std::size_t /*size*/)
{
    // Windows grants large pages only to processes holding a privilege: the buffer keeps small pages.
}

} // namespace marvex::host_file
