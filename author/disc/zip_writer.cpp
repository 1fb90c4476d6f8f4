#include "author/disc/zip_writer.hpp"

#include "author/io/files.hpp"
#include "core/common/path_names.hpp"

#include <fmt/format.h>
#include <zip.h>

namespace marvex::author {

Result<void, std::string>
write_zip_temporary(const std::filesystem::path& path,
                    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members)
{
    const std::filesystem::path temporary = temporary_path(path);
    int code = 0;
    zip_t* archive = zip_open(path_utf8(temporary).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string message = fmt::format("{}: cannot create: {}", display_path(temporary), zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(message);
    }
    for (const auto& [name, bytes] : members) {
        // The buffers outlive the archive handle, so the source borrows them.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            if (source != nullptr) {
                zip_source_free(source);
            }
            std::string message = fmt::format("{}: cannot add {}: {}", display_path(path), name, zip_strerror(archive));
            zip_discard(archive);
            return fail(message);
        }
    }
    if (zip_close(archive) < 0) {
        std::string message = fmt::format("{}: cannot write: {}", display_path(path), zip_strerror(archive));
        zip_discard(archive);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail(message);
    }
    return {};
}

} // namespace marvex::author
