/*
 * Reads picture files by their content and writes pictures out as PPM bytes or PNG files.
 * read_image loads the file and passes it to decode_image, which picks a reader by the first
 * bytes; each layer puts its own context in front of the error, so a message reads path, form,
 * reason.
 */
#include "author/image/image_io.hpp"

#include "author/image/jpeg_reader.hpp"
#include "author/image/netpbm_reader.hpp"
#include "author/image/png_reader.hpp"
#include "author/io/files.hpp"
#include "core/common/path_names.hpp"
#include "core/video/png.hpp"
#include "core/video/ppm.hpp"

#include <fmt/format.h>

namespace marvex::author {

// Tests the same forms as decode_image; a new form has to be added to both and to kPictureForms.
bool looks_like_picture(std::span<const std::uint8_t> bytes)
{
    return looks_like_jpeg(bytes) || looks_like_png(bytes) || looks_like_netpbm(bytes);
}

Result<RgbImage, std::string> decode_image(std::span<const std::uint8_t> bytes)
{
    if (looks_like_jpeg(bytes)) {
        return parse_jpeg(bytes).map_error([](const std::string& e) { return "JPEG: " + e; });
    }
    if (looks_like_png(bytes)) {
        return parse_png(bytes).map_error([](const std::string& e) { return "PNG: " + e; });
    }
    if (looks_like_netpbm(bytes)) {
        return parse_netpbm(bytes).map_error([](const std::string& e) { return "PPM/PGM: " + e; });
    }
    return fail(fmt::format("not a picture in a form that is read ({})", kPictureForms));
}

Result<RgbImage, std::string> read_image(const std::filesystem::path& path)
{
    auto bytes = read_file(path);
    // Passed on without the path in front, unlike the decoding error below.
    if (!bytes) {
        return fail(bytes.error());
    }
    auto image = decode_image(*bytes);
    if (!image) {
        return fail(fmt::format("{}: {}", display_path(path), image.error()));
    }
    return image;
}

std::vector<std::uint8_t> ppm_bytes(const RgbImage& image)
{
    // The qualification is needed: inside this namespace the plain name finds this function and
    // hides the outer one.
    return marvex::ppm_bytes(image.rgb, static_cast<std::size_t>(image.width), static_cast<std::size_t>(image.height));
}

Result<void, std::string> write_png(const std::filesystem::path& path, const RgbImage& image)
{
    // The PNG is made whole in memory first, so a failed encoding never touches the file at
    // `path`.
    auto bytes = png_bytes(image.rgb, static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                           PngPixels::Rgb);
    if (!bytes) {
        return fail(fmt::format("{}: {}", display_path(path), bytes.error()));
    }
    return write_file_atomically(path, *bytes);
}

} // namespace marvex::author
