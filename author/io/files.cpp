#include "author/io/files.hpp"

#include "core/common/path_names.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

namespace marvex::author {

Result<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(fmt::format("{}: cannot open: {}", display_path(path), std::strerror(errno)));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return fail(fmt::format("{}: read error", display_path(path)));
    }
    return bytes;
}

std::filesystem::path temporary_path(const std::filesystem::path& path)
{
    std::filesystem::path temporary = path;
    temporary += ".part";
    return temporary;
}

Result<void, std::string> write_temporary(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path temporary = temporary_path(path);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
        return fail(fmt::format("{}: cannot create: {}", display_path(temporary), std::strerror(errno)));
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail(fmt::format("{}: write error", display_path(temporary)));
    }
    return {};
}

Result<void, std::string> write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    if (auto written = write_temporary(path, bytes); !written) {
        return written;
    }
    return rename_into_place(temporary_path(path), path);
}

Result<void, std::string> rename_into_place(const std::filesystem::path& temporary, const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // The report keeps the rename's own cause; the clean-up's outcome does not replace it.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail(fmt::format("{}: cannot rename into place: {}", display_path(path), error.message()));
    }
    return {};
}

} // namespace marvex::author
