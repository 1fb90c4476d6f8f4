/*
 * Wraps the core file operations so that failures become one line of text naming the path. Outputs
 * go through three steps in order: open, write, commit; write_file_atomically runs them for a
 * buffer that is already complete. The place check can be made earlier, without opening an output.
 */
#include "author/io/files.hpp"

#include "core/common/path_names.hpp"
#include "core/files/file_read.hpp"

#include <fmt/format.h>

namespace marvex::author {

Result<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path)
{
    auto bytes = read_whole_file(path);
    if (!bytes && bytes.error().kind == FileErrorKind::NotRegularFile) {
        return fail(fmt::format("{}: not a regular file", display_path(path)));
    }
    if (!bytes) {
        return fail(fmt::format("{}: cannot open: {}", display_path(path), bytes.error().message));
    }
    return std::move(*bytes);
}

std::vector<std::uint8_t> file_start(const std::filesystem::path& path, std::size_t count)
{
    std::vector<std::uint8_t> start(count);
    auto file = RegularFile::open(path);
    // A file that cannot be opened counts as 0 bytes read, so both failures end in an empty
    // result; a file shorter than `count` gives just the bytes it has.
    auto got = file ? file->read_at(0, start) : Result<std::size_t, FileError>(0);
    start.resize(got ? *got : 0);
    return start;
}

Result<void, std::string> make_output_folder(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    std::error_code error;
    // A bare name such as "a.bin" has no parent folder, so there is nothing to make. When the
    // existence test itself fails it yields false, and the creation below then reports the reason.
    if (folder.empty() || std::filesystem::exists(folder, error)) {
        return {};
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        return fail(fmt::format("{}: cannot create folder: {}", display_path(folder), error.message()));
    }
    return {};
}

namespace {

// `step` is the verb in the message: "create" before the output is open, "write" from then on,
// including a failed commit.
std::string cannot(const char* step, const std::filesystem::path& path, const FileError& error)
{
    return fmt::format("{}: cannot {}: {}", display_path(path), step, error.message);
}

} // namespace

Result<void, std::string> check_output_place(const std::filesystem::path& path)
{
    auto place = output_place(path);
    if (!place) {
        return fail(cannot("create", path, place.error()));
    }
    if (auto can = output_can_be_made(*place); !can) {
        return fail(cannot("create", path, can.error()));
    }
    return {};
}

Result<OutputFile, std::string> open_output(const std::filesystem::path& path)
{
    auto file = OutputFile::create(path);
    if (!file) {
        return fail(cannot("create", path, file.error()));
    }
    return std::move(*file);
}

Result<void, std::string> write_output(OutputFile& file, std::span<const std::uint8_t> bytes)
{
    return file.write(bytes).map_error([&](const FileError& e) { return cannot("write", file.given(), e); });
}

Result<void, std::string> commit_output(OutputFile& file)
{
    return file.commit().map_error([&](const FileError& e) { return cannot("write", file.given(), e); });
}

Result<void, std::string> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    auto file = open_output(path);
    if (!file) {
        return fail(file.error());
    }
    // A failed write returns before the commit, so partial contents are not put in place.
    if (auto written = write_output(*file, bytes); !written) {
        return written;
    }
    return commit_output(*file);
}

} // namespace marvex::author
