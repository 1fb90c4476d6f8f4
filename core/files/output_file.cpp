#include "core/files/output_file.hpp"

#include <cerrno>
#include <climits>
#include <system_error>

namespace marvex {
namespace {

namespace fs = std::filesystem;

// The error of a std::filesystem call, with its C runtime error number where it has one.
FileError file_error_from(const std::error_code& error)
{
    const std::error_condition condition = error.default_error_condition();
    const int code = condition.category() == std::generic_category() ? condition.value() : 0;
    return FileError{code == ENOENT ? FileErrorKind::NotFound : FileErrorKind::Other, error.message(), code};
}

// The path that `path` finally names, each symbolic link on the way replaced by its target (a
// relative target counts from the link's own folder). A path that is no link is its own target; a
// link to nothing gives the name of the file that writing makes.
Result<fs::path, FileError> final_target(fs::path path)
{
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || !fs::is_symlink(status)) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            return fail(file_error_from(error));
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fail(file_error_from(std::make_error_code(std::errc::too_many_symbolic_link_levels)));
}

} // namespace

fs::path OutputPlace::temporary() const
{
    fs::path temp = path;
    temp += ".partial";
    return temp;
}

Result<OutputPlace, FileError> output_place(const fs::path& path)
{
    auto node = host_file::path_node(path);
    if (!node) {
        return fail(node.error());
    }
    switch (*node) {
    case PathNode::Device:
    case PathNode::Pipe:
        // Opened by the name given: the system follows any link to it, /proc's links to open files too.
        return OutputPlace{path, OutputKind::Stream, *node};
    case PathNode::Folder:
        return fail(file_error_from_errno(EISDIR));
    case PathNode::Other:
        return fail(FileError{FileErrorKind::Other, "not a regular file, a device or a pipe", 0});
    case PathNode::Missing:
    case PathNode::RegularFile:
        break;
    }
    auto target = final_target(path);
    if (!target) {
        return fail(target.error());
    }
    return OutputPlace{std::move(*target), OutputKind::File, *node};
}

Result<void, FileError> output_can_be_made(const OutputPlace& place)
{
    if (place.kind == OutputKind::Stream) {
        return {};
    }
    const fs::path folder = place.path.parent_path();
    return host_file::folder_takes_new_files(folder.empty() ? fs::path(".") : folder);
}

Result<OutputFile, FileError> OutputFile::create(const fs::path& path)
{
    auto place = output_place(path);
    if (!place) {
        return fail(place.error());
    }
    const fs::path opened = place->kind == OutputKind::File ? place->temporary() : place->path;
    std::FILE* file = host_file::open_for_writing(opened);
    if (file == nullptr) {
        return fail(file_error_from_errno(errno));
    }
    return OutputFile(path, std::move(*place), file);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_given(std::move(other.m_given)), m_place(std::move(other.m_place)), m_file(other.m_file)
{
    other.m_file = nullptr;
}

OutputFile::~OutputFile()
{
    if (m_file == nullptr) {
        return;
    }
    std::fclose(m_file);
    if (m_place.kind == OutputKind::File) {
        std::error_code ignored;
        fs::remove(m_place.temporary(), ignored);
    }
}

Result<void, FileError> OutputFile::write(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return {}; // nothing to write (and fwrite must not see the empty span's null pointer)
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        return fail(file_error_from_errno(errno));
    }
    return {};
}

Result<void, FileError> OutputFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (is_stream()) {
        return fail(file_error_from_errno(ESPIPE));
    }
    if (offset > static_cast<std::uint64_t>(LONG_MAX)) {
        return fail(file_error_from_errno(EINVAL));
    }
    if (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) {
        return fail(file_error_from_errno(errno));
    }
    return write(bytes);
}

Result<void, FileError> OutputFile::commit()
{
    std::FILE* file = m_file;
    m_file = nullptr;
    const bool closed = std::fclose(file) == 0;
    const int close_error = errno;
    if (m_place.kind == OutputKind::Stream) {
        return closed ? Result<void, FileError>{} : fail(file_error_from_errno(close_error));
    }
    std::error_code error;
    if (closed) {
        fs::rename(m_place.temporary(), m_place.path, error);
    }
    if (!closed || error) {
        // The report keeps the first cause; the clean-up's outcome does not replace it.
        std::error_code ignored;
        fs::remove(m_place.temporary(), ignored);
        return fail(closed ? file_error_from(error) : file_error_from_errno(close_error));
    }
    return {};
}

} // namespace marvex
