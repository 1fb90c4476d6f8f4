#pragma once
// Where and how both programs write a file the user names. One rule for every writer:
// - a path that is a symbolic link is written at the link's final target; the link stays;
// - a regular file, or nothing yet, is written under a temporary name beside it (the name with
//   ".partial" added) and renamed into place only when complete, so that a failure never leaves
//   a half-written file under the final name;
// - an existing character device or FIFO (a terminal, /dev/null, a pipe another program reads; NUL
//   on Windows) is written directly, in order, with no temporary file and no going back;
// - anything else (a folder, a socket, a block device) is refused before a byte is written.
#include "core/common/result.hpp"
#include "platform/file_access.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace marvex {

enum class OutputKind : std::uint8_t {
    File,   // written under a temporary name, then renamed
    Stream, // a device or a pipe, written directly
};

struct OutputPlace {
    std::filesystem::path path; // where the bytes go: a link's final target; as given for a stream
    OutputKind kind = OutputKind::File;
    PathNode node = PathNode::Missing; // what stands there now

    // The name a File is written under until it is complete: its path with ".partial" added.
    std::filesystem::path temporary() const;
};

// Symbolic links are followed at most this many times, as the system does when it opens a path.
inline constexpr int kMaxLinkHops = 40;

// Where writing `path` goes. Refused: a folder ("Is a directory"), a socket or block device, a
// chain of links longer than kMaxLinkHops, and a path the system cannot look at.
Result<OutputPlace, FileError> output_place(const std::filesystem::path& path);

// Whether the file at `place` can be made: for a File, its folder exists and takes new files; a
// stream is there already.
Result<void, FileError> output_can_be_made(const OutputPlace& place);

// One output being written. Dropped before commit(), a File's temporary file is removed and the
// final path is left as it was.
class OutputFile {
public:
    static Result<OutputFile, FileError> create(const std::filesystem::path& path);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile();

    // The path as the caller gave it, for messages.
    const std::filesystem::path& given() const { return m_given; }
    const OutputPlace& place() const { return m_place; }
    bool is_stream() const { return m_place.kind == OutputKind::Stream; }

    Result<void, FileError> write(std::span<const std::uint8_t> bytes);
    // Writes over bytes already written; a File only (a stream cannot go back).
    Result<void, FileError> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Closes the output; a File is then renamed to its final path.
    Result<void, FileError> commit();

private:
    OutputFile(std::filesystem::path given, OutputPlace place, std::FILE* file)
        : m_given(std::move(given)), m_place(std::move(place)), m_file(file)
    {
    }

    std::filesystem::path m_given;
    OutputPlace m_place;
    std::FILE* m_file = nullptr;
};

} // namespace marvex
