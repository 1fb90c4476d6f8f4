#include "author/image/png_reader.hpp"

#include "author/image/image_size.hpp"

#include <png.h>

namespace marvex::author {

bool looks_like_png(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; // libpng's own signature
}

Result<RgbImage, std::string> parse_png(std::span<const std::uint8_t> bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        return fail(std::string(png.message));
    }
    if (auto size = check_image_size(png.width, png.height); !size) {
        png_image_free(&png);
        return fail(size.error());
    }
    png.format = PNG_FORMAT_RGB;
    RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const png_color black{0, 0, 0};
    if (png_image_finish_read(&png, &black, image.rgb.data(), 0, nullptr) == 0) {
        std::string message = png.message;
        png_image_free(&png);
        return fail(message);
    }
    return image;
}

} // namespace marvex::author
