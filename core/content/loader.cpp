#include "content/loader.hpp"

#include "content/file_read.hpp"
#include "content/path_names.hpp"
#include "content/routes.hpp"

namespace marvex {

Result<DiscImage, ContentError> load_raw_image(const std::filesystem::path& path)
{
    auto bytes = read_whole_file(path);
    if (!bytes) {
        return fail(ContentError::io(std::move(bytes.error().message)));
    }
    return image_from_bytes(std::move(*bytes));
}

Result<DiscImage, ContentError> load_disc_image(const std::filesystem::path& path)
{
    // The route follows the extension alone; the content is never sniffed.
    const std::optional<std::string> extension = lowered_extension(path_utf8(path), kHostSeparators);
    if (extension == "cue") {
        return load_cue_image(path);
    }
    if (extension == "zip") {
        return load_zip_image(path);
    }
    return load_raw_image(path);
}

} // namespace marvex
