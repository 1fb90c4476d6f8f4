/*
 * Reads a PNG through libpng's simplified API in two steps, header then pixels, with the output
 * format chosen in between.
 */
#include "tests/support/png_read.hpp"

#include <png.h>

namespace marvex::test {

std::optional<RgbaImage> read_png(const std::filesystem::path& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.string().c_str())) {
        return std::nullopt;
    }
    // Must precede PNG_IMAGE_SIZE, which derives the buffer size from this format.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image{png.width, png.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

} // namespace marvex::test
