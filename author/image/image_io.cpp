/*
 * Loads PNG and binary PPM files as packed 8-bit RGB, scales images to the picture size, and
 * writes PNG and PPM. read_image picks the decoder by the file's first bytes, not its name, and
 * puts the path in front of the decoder's error. Both decoders refuse empty and oversized images,
 * and fit_to_picture relies on this for its divisions and integer products.
 */
#include "author/image/image_io.hpp"

#include "author/io/files.hpp"
#include "core/common/path_names.hpp"
#include "core/video/png.hpp"
#include "core/video/ppm.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fmt/format.h>
#include <png.h>

namespace marvex::author {
namespace {

// Limits an image to 16384 * 16384 * 3 = 805306368 bytes and keeps the int products in
// fit_to_picture small.
constexpr int kMaxDimension = 16384;

Result<RgbImage, std::string> read_png(const std::vector<std::uint8_t>& bytes)
{
    png_image png{};
    // libpng checks this field, so it must be set before the first call.
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        return fail(std::string(png.message));
    }
    // Only the header has been read so far, so a huge size is refused before its pixels are
    // allocated. From here on, leaving early requires png_image_free.
    if (png.width == 0 || png.height == 0 || png.width > kMaxDimension || png.height > kMaxDimension) {
        png_image_free(&png);
        return fail(fmt::format("unsupported size {} x {}", png.width, png.height));
    }
    // Set before PNG_IMAGE_SIZE, which computes the byte count from the format.
    png.format = PNG_FORMAT_RGB;
    RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // The null background makes libpng blend transparent pixels over what the buffer holds, here
    // the zeros from resize, so they come out black. The stride of 0 means tightly packed rows.
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        std::string message = png.message;
        png_image_free(&png);
        return fail(message);
    }
    return image;
}

// Reads the next whitespace-separated decimal header field of a PPM, skipping comments.
bool ppm_field(const std::vector<std::uint8_t>& bytes, std::size_t& at, int& value)
{
    while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') {
                ++at;
            }
        } else {
            ++at;
        }
    }
    value = 0;
    const std::size_t start = at;
    // Six digits at most, so value cannot overflow. The rest of a longer number would be read as
    // the next field: 1234567 gives 123456, then 7.
    while (at < bytes.size() && std::isdigit(bytes[at]) && at - start < 6) {
        value = value * 10 + (bytes[at++] - '0');
    }
    // False when no digit was found, which covers both the end of the data and a stray character.
    return at > start;
}

} // namespace

Result<RgbImage, std::string> parse_ppm(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') {
        return fail(std::string("not a binary PPM (P6)"));
    }
    std::size_t at = 2;
    int width = 0;
    int height = 0;
    int maxval = 0;
    // The last condition demands at least one byte after maxval, the separator skipped below.
    if (!ppm_field(bytes, at, width) || !ppm_field(bytes, at, height) || !ppm_field(bytes, at, maxval) ||
        at >= bytes.size()) {
        return fail(std::string("bad PPM header"));
    }
    // Exactly one byte, because a first pixel value of 10 or 32 would itself look like whitespace.
    ++at; // the single whitespace byte after maxval
    if (maxval != 255 || width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
        return fail(fmt::format("unsupported PPM: {} x {}, maxval {}", width, height, maxval));
    }
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    // Subtracts instead of adding to at, which cannot wrap since at is at most the size here.
    // Bytes after the pixels are ignored.
    if (bytes.size() - at < size) {
        return fail(std::string("PPM pixel data is cut short"));
    }
    return RgbImage{width, height,
                    std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                              bytes.begin() + static_cast<std::ptrdiff_t>(at + size))};
}

Result<RgbImage, std::string> read_image(const std::filesystem::path& path)
{
    auto bytes = read_file(path);
    if (!bytes) {
        return fail(bytes.error());
    }
    // Whatever does not start like a PNG goes to parse_ppm, so a file of another format is
    // reported as not being a PPM.
    const bool is_png = bytes->size() >= 8 && std::memcmp(bytes->data(), "\x89PNG", 4) == 0;
    auto image = is_png ? read_png(*bytes) : parse_ppm(*bytes);
    if (!image) {
        return fail(fmt::format("{}: {}", display_path(path), image.error()));
    }
    return image;
}

// Width and height are scaled independently, so the proportions change when the source has a
// different aspect ratio.
RgbImage fit_to_picture(const RgbImage& image)
{
    if (image.width == kLumaWidth && image.height == kLumaHeight) {
        return image;
    }
    RgbImage out{kLumaWidth, kLumaHeight, std::vector<std::uint8_t>(kLumaWidth * kLumaHeight * 3)};
    for (int y = 0; y < kLumaHeight; ++y) {
        const int y0 = y * image.height / kLumaHeight;
        // The source rows for output row y are y0 up to but not including y1. A height of 432
        // gives two rows each. When enlarging, the max keeps at least one: with height 108, output
        // rows 0 and 1 both use source row 0.
        const int y1 = std::max(y0 + 1, (y + 1) * image.height / kLumaHeight);
        for (int x = 0; x < kLumaWidth; ++x) {
            const int x0 = x * image.width / kLumaWidth;
            const int x1 = std::max(x0 + 1, (x + 1) * image.width / kLumaWidth);
            for (int c = 0; c < 3; ++c) {
                std::uint64_t sum = 0;
                for (int sy = y0; sy < y1; ++sy) {
                    for (int sx = x0; sx < x1; ++sx) {
                        sum += image.rgb[(static_cast<std::size_t>(sy) * image.width + sx) * 3 + c];
                    }
                }
                const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3, not
                // 2.
                out.rgb[(y * kLumaWidth + x) * 3 + c] = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> ppm_bytes(const RgbImage& image)
{
    return marvex::ppm_bytes(image.rgb, static_cast<std::size_t>(image.width), static_cast<std::size_t>(image.height));
}

Result<void, std::string> write_png(const std::filesystem::path& path, const RgbImage& image)
{
    // The PNG is built in memory first, so an encoding error leaves the target file untouched.
    auto bytes = png_bytes(image.rgb, static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                           PngPixels::Rgb);
    if (!bytes) {
        return fail(fmt::format("{}: {}", display_path(path), bytes.error()));
    }
    return write_file_atomically(path, *bytes);
}

} // namespace marvex::author
