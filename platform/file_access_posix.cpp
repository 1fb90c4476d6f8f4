/*
 * Carries out the host file calls on POSIX descriptors, passing a failed system call's errno
 * through file_error_from_errno wherever a Result is returned. A file enters through open_regular,
 * which hands back a descriptor that the caller then reads, duplicates, maps or turns into a
 * stream, and must finally close. path_node and folder_takes_new_files only look at a path, so
 * what they report can change before a later open. The one piece of shared state is the message
 * for SIGBUS, which report_mapped_file_cut_short has to store before a mapping is read.
 */
#include "platform/file_access.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvex::host_file {

Result<Opened, FileError> open_regular(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return fail(file_error_from_errno(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first because close may overwrite errno, and the caller would then get the wrong
        // reason.
        const int code = errno;
        ::close(fd);
        return fail(file_error_from_errno(code));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(FileError{FileErrorKind::NotRegularFile, "not a regular file", 0});
    }
    // Non-blocking mode was needed for the open alone. If the flags cannot be read, the file is
    // still returned, with the mode left on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return Opened{fd, static_cast<std::uint64_t>(st.st_size)};
}

std::uint64_t max_offset()
{
    return static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
}

std::int64_t read_once(int fd, std::uint8_t* out, std::size_t count)
{
    return ::read(fd, out, count);
}

std::int64_t read_once_at(int fd, std::uint8_t* out, std::size_t count, std::uint64_t offset)
{
    // The offset must not exceed max_offset(), since a larger one would not fit off_t in the cast.
    return ::pread(fd, out, count, static_cast<off_t>(offset));
}

Result<int, FileError> duplicate(int fd)
{
    // pread leaves the position alone, so sharing it with the first descriptor does no harm.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return fail(file_error_from_errno(errno));
    }
    return copy;
}

void close(int fd)
{
    ::close(fd);
}

Result<std::FILE*, FileError> read_stream(int fd)
{
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        // The descriptor is closed here because the caller gave it up with the call; on success
        // fclose on the stream closes it.
        const int code = errno;
        ::close(fd);
        return fail(file_error_from_errno(code));
    }
    return stream;
}

std::FILE* open_for_writing(const std::filesystem::path& path)
{
    return std::fopen(path.c_str(), "wb");
}

bool same_path_text(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return a == b;
}

Result<PathNode, FileError> path_node(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int code = errno;
        // Only ENOENT counts as missing. A path that runs through a regular file gives ENOTDIR and
        // comes back as an error.
        if (code == ENOENT) {
            return PathNode::Missing; // a dangling link too: stat follows it to nothing
        }
        return fail(file_error_from_errno(code));
    }
    if (S_ISREG(st.st_mode)) {
        return PathNode::RegularFile;
    }
    if (S_ISCHR(st.st_mode)) {
        return PathNode::Device;
    }
    if (S_ISFIFO(st.st_mode)) {
        return PathNode::Pipe;
    }
    return S_ISDIR(st.st_mode) ? PathNode::Folder : PathNode::Other;
}

Result<void, FileError> folder_takes_new_files(const std::filesystem::path& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return fail(file_error_from_errno(errno));
    }
    if (!S_ISDIR(st.st_mode)) {
        return fail(file_error_from_errno(ENOTDIR));
    }
    // Making a file needs both: writing the folder's entries and searching it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return fail(file_error_from_errno(errno));
    }
    return {};
}

Result<const std::uint8_t*, FileError> map_read_only(int fd, std::uint64_t size)
{
    // Without the upper bound, a 32-bit size_t would cut 4 GiB + 1 down to a 1-byte mapping.
    if (size == 0 || size > std::numeric_limits<std::size_t>::max()) {
        return fail(file_error_from_errno(EINVAL));
    }
    void* begin = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (begin == MAP_FAILED) {
        return fail(file_error_from_errno(errno));
    }
    return static_cast<const std::uint8_t*>(begin);
}

void unmap(const std::uint8_t* begin, std::uint64_t size)
{
    ::munmap(const_cast<std::uint8_t*>(begin), static_cast<std::size_t>(size));
}

namespace {

// Set once, before any mapping is read; the handler reads the text through the plain pointer and
// length, as it may call nothing but the system's signal-safe functions.
std::string g_cut_short_message;
const char* g_cut_short_text = nullptr;
std::size_t g_cut_short_length = 0;

extern "C" void on_mapped_read_fault(int /*signal*/)
{
    // write may take only part of the text, so the loop goes on from what was written. The handler
    // must end the process: returning would repeat the faulting read.
    std::size_t written = 0;
    while (written < g_cut_short_length) {
        const ssize_t n = ::write(STDERR_FILENO, g_cut_short_text + written, g_cut_short_length - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::_exit(1);
}

} // namespace

void report_mapped_file_cut_short(std::string message)
{
    if (g_cut_short_text != nullptr) {
        return;
    }
    g_cut_short_message = std::move(message);
    // The handler's pointer aims into the global string, which stays unchanged because later calls
    // return early. Both values are set before sigaction installs the handler that reads them.
    g_cut_short_text = g_cut_short_message.c_str();
    g_cut_short_length = g_cut_short_message.size();
    struct sigaction action {};
    action.sa_handler = on_mapped_read_fault;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

void advise_huge_pages([[maybe_unused]] void* begin, [[maybe_unused]] std::size_t size)
{
#if defined(MADV_HUGEPAGE)
    const auto page = static_cast<std::uintptr_t>(4096);
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Rounds inwards to whole pages: begin 0x1234 with size 0x3000 gives first 0x2000 and last
    // 0x4000.
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + size) & ~(page - 1);
    // A buffer holding no whole page gives last at or below first, and the unsigned subtraction
    // could wrap to a huge length.
    if (last > first) {
        // Advice only: when refused, the buffer works the same with small pages.
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

} // namespace marvex::host_file
