/*
 * Encodes raw pixels in memory through libpng's simplified API, after checking that their byte
 * count matches the picture's size and layout.
 */
#include "core/video/png.hpp"

#include <png.h>

namespace marvex {

Result<std::vector<std::uint8_t>, std::string> png_bytes(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                         std::uint32_t height, PngPixels layout)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = layout == PngPixels::Rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A 2 x 2 picture needs 12 bytes as RGB and 16 as RGBA; libpng is given no length, so a
    // shorter span would be read past its end.
    if (pixels.size() != PNG_IMAGE_SIZE(png)) {
        return fail(std::string("the pixels do not fill the picture"));
    }
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> bytes;
    int ok = png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
        // The second call stores the count it wrote in size.
        bytes.resize(size);
    }
    std::string message = png.message;
    png_image_free(&png);
    if (!ok) {
        return fail(std::move(message));
    }
    return bytes;
}

} // namespace marvex
