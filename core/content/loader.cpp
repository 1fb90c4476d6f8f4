#include "core/content/loader.hpp"

#include "core/common/path_names.hpp"
#include "core/content/chd/chd_route.hpp"
#include "core/content/cue_route.hpp"
#include "core/content/zip_route.hpp"
#include "core/files/file_read.hpp"

namespace marvex {
namespace {

// The raw route: the file is the image.
Result<DiscImage, ContentError> load_raw_image(const std::filesystem::path& path, ImageAccess access)
{
    auto file = RegularFile::open(path);
    if (!file) {
        return fail(ContentError::io(std::move(file.error().message)));
    }
    auto bytes = read_file_bytes(*file, access);
    if (!bytes) {
        return fail(ContentError::io(std::move(bytes.error().message)));
    }
    return image_from_bytes(std::move(*bytes), path_utf8(path.filename()));
}

enum class Route : std::uint8_t { Cue, Zip, Chd, Raw };

// The route follows the extension alone; the content is never sniffed.
Route route_of(const std::filesystem::path& path)
{
    const std::optional<std::string> extension = lowered_extension(path_utf8(path), kHostSeparators);
    if (extension == "cue") {
        return Route::Cue;
    }
    if (extension == "zip") {
        return Route::Zip;
    }
    if (extension == "chd") {
        return Route::Chd;
    }
    return Route::Raw;
}

} // namespace

Result<ImageBytes, FileError> read_file_bytes(const RegularFile& file, ImageAccess access)
{
    // A file that cannot be mapped (a file system without mappings) or that shows no size (some of
    // the system's own files, which only reading reaches) is read whole instead: the same bytes.
    if (access == ImageAccess::Mapped && file.size() > 0) {
        if (auto mapped = file.map_all()) {
            return ImageBytes(std::make_shared<const MappedFile>(std::move(*mapped)));
        }
    }
    auto bytes = file.read_all();
    if (!bytes) {
        return fail(std::move(bytes.error()));
    }
    return ImageBytes(std::move(*bytes));
}

Result<DiscImage, ContentError> load_disc_image(const std::filesystem::path& path, ImageAccess access)
{
    switch (route_of(path)) {
    case Route::Cue:
        return load_cue_image(path, access);
    case Route::Zip:
        return load_zip_image(path);
    case Route::Chd:
        return load_chd_image(path);
    case Route::Raw:
        break;
    }
    return load_raw_image(path, access);
}

Result<std::vector<std::filesystem::path>, ContentError> disc_input_files(const std::filesystem::path& path)
{
    if (route_of(path) == Route::Cue) {
        return cue_input_files(path);
    }
    return std::vector<std::filesystem::path>{path}; // an archive, a CHD or an image is one file
}

} // namespace marvex
