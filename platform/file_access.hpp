#pragma once
// The host system's file calls, behind one small unit. Each system has its own implementation file
// (file_access_posix.cpp, file_access_win32.cpp) and the build compiles the one for its target; the rest
// of the code (RegularFile, the loaders, the app's writers) is the same everywhere. Files are C runtime
// descriptors (`int`) on every system.
#include "core/common/result.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace marvex {

enum class FileErrorKind : std::uint8_t {
    NotFound,       // the file, or a directory on its path, does not exist
    NotRegularFile, // a folder, a device, a pipe: not read as a file
    Other,
};

struct FileError {
    FileErrorKind kind = FileErrorKind::Other;
    std::string message; // the system's message ("No such file or directory") or our own
    int code = 0;        // the C runtime error number behind it, 0 when the refusal is our own
};

// The error for a C runtime error number: its message, and `NotFound` for ENOENT and ENOTDIR.
FileError file_error_from_errno(int code);

// What stands at a path that is about to be written, symbolic links followed.
enum class PathNode : std::uint8_t {
    Missing, // nothing, or a symbolic link to nothing: writing makes a new file
    RegularFile,
    Device, // a character device: /dev/null, a terminal; NUL or CON on Windows
    Pipe,   // a FIFO; a named pipe (\\.\pipe\NAME) on Windows
    Folder,
    Other, // a socket, a block device
};

namespace host_file {

struct Opened {
    int fd = -1;
    std::uint64_t size = 0; // the file's size at the time it was opened
};

// Opens `path` for reading in binary mode, without blocking (a FIFO is refused before anything is read
// from it) and without handing the descriptor to child processes. Anything but a regular file is
// refused as `NotRegularFile`.
Result<Opened, FileError> open_regular(const std::filesystem::path& path);

// The largest offset a positional read can start at.
std::uint64_t max_offset();

// One read of at most `count` bytes from the descriptor's position, or from `offset` when reading at an
// offset (the position then does not move). The number read (0 at the end), or -1 with errno set.
std::int64_t read_once(int fd, std::uint8_t* out, std::size_t count);
std::int64_t read_once_at(int fd, std::uint8_t* out, std::size_t count, std::uint64_t offset);

// A second descriptor of the same open file whose position does not move with the first one's reads.
Result<int, FileError> duplicate(int fd);

void close(int fd);

// A C stream reading the descriptor, which it takes over (the descriptor is closed on failure too).
Result<std::FILE*, FileError> read_stream(int fd);

// Opens `path` for writing in binary mode, truncating it; null with errno set on failure. Any name
// works, on Windows too (the wide name is used there).
std::FILE* open_for_writing(const std::filesystem::path& path);

// What `path` names now (see PathNode); the system's error when it cannot tell (no permission to look).
Result<PathNode, FileError> path_node(const std::filesystem::path& path);

// Whether a new file can be made in `folder`: it exists, is a folder, and this process may write in
// it. The error is the one that making a file there would meet ("No such file or directory", "Not a
// directory", "Permission denied", "Read-only file system").
Result<void, FileError> folder_takes_new_files(const std::filesystem::path& folder);

// Whether two absolute, normalised paths name one place by their text alone: the same text, and on
// Windows, whose file names do not differ by letter case, the same text in any case.
bool same_path_text(const std::filesystem::path& a, const std::filesystem::path& b);

// A read-only view of the first `size` bytes (above 0) of an open file, shared with the system's
// cache of the file: nothing is read until a page of it is touched. Released with `unmap`.
Result<const std::uint8_t*, FileError> map_read_only(int fd, std::uint64_t size);
void unmap(const std::uint8_t* begin, std::uint64_t size);

// A POSIX system lets a mapped file be cut short under its mappings, and a read past its new end then
// stops the process with SIGBUS; Windows refuses to cut a mapped file. From this call on, such a read
// prints `message` to standard error and exits with status 1 instead. The first call's message is
// the one kept.
void report_mapped_file_cut_short(std::string message);

// Asks the system to back `size` bytes at `begin`, not yet touched, with huge pages; advice only, and
// nothing where the system has no such advice.
void advise_huge_pages(void* begin, std::size_t size);

} // namespace host_file
} // namespace marvex
