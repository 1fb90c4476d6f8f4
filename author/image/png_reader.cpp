/*
 * Turns PNG bytes held in memory into packed 8-bit RGB through libpng's simplified read API. The
 * chunk lengths are walked first, then libpng reads the header, then the picture's size is
 * checked, and after that the pixel buffer is allocated and filled. A step that fails returns its
 * message and no image.
 */
#include "author/image/png_reader.hpp"

#include "author/image/image_size.hpp"

#include <cstring>

#include <fmt/format.h>

#include <png.h>

namespace marvex::author {

bool looks_like_png(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; // libpng's own signature
}

namespace {

// Every chunk up to IEND lies within the file. libpng allocates a chunk's declared length before it
// reads it, so a damaged length (up to 2 GB) would otherwise ask for that much memory.
Result<void, std::string> chunks_fit(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kSignatureBytes = 8;
    constexpr std::size_t kChunkOverhead = 12; // length, type, CRC
    std::size_t at = kSignatureBytes;
    while (bytes.size() - at >= kChunkOverhead) {
        const std::uint32_t length = (static_cast<std::uint32_t>(bytes[at]) << 24) | (bytes[at + 1] << 16) |
                                     (bytes[at + 2] << 8) | bytes[at + 3];
        if (length > bytes.size() - at - kChunkOverhead) {
            return fail(fmt::format("the chunk at byte {} says it holds {} bytes, but the file ends {} bytes later: "
                                    "the file is cut short or damaged",
                                    at, length, bytes.size() - at - kChunkOverhead));
        }
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) {
            return {};
        }
        // A chunk at byte 8 holding 13 bytes puts the next one at 8 + 12 + 13 = 33. The length
        // test above keeps `at` from passing the end, so the subtraction in the loop condition
        // does not wrap as the walk advances.
        at += kChunkOverhead + length;
    }
    return fail(std::string("the file ends before its last chunk (IEND): it is cut short"));
}

} // namespace

Result<RgbImage, std::string> parse_png(std::span<const std::uint8_t> bytes)
{
    if (auto fit = chunks_fit(bytes); !fit) {
        return fail(fit.error());
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        return fail(std::string(png.message));
    }
    // The header alone has been read here, so a refused size costs no pixel memory; libpng's read
    // state is still open and must be freed.
    if (auto size = check_image_size(png.width, png.height); !size) {
        png_image_free(&png);
        return fail(size.error());
    }
    png.format = PNG_FORMAT_RGB;
    RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    // PNG_IMAGE_SIZE depends on the format, which must therefore be set first: 4 x 2 pixels of RGB
    // take 24 bytes.
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    const png_color black{0, 0, 0};
    // A row stride of 0 means rows packed without gaps, as RgbImage indexing expects.
    if (png_image_finish_read(&png, &black, image.rgb.data(), 0, nullptr) == 0) {
        std::string message = png.message;
        png_image_free(&png);
        return fail(message);
    }
    return image;
}

} // namespace marvex::author
