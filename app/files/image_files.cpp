#include "app/files/image_files.hpp"

#include "app/files/exports.hpp"
#include "core/common/path_names.hpp"
#include "core/video/ppm.hpp"

#include <png.h>

#include <vector>

namespace marvex {

Result<void, ErrorReport> write_ppm(const std::filesystem::path& path, const FrameBuffer& fb)
{
    return write_whole_file(path, "", ppm_bytes(fb));
}

Result<std::vector<std::uint8_t>, std::string> png_bytes(const PresentationImage& image)
{
    if (image.size() != kPresentationPixels) {
        return fail(std::string("the picture is not 288 x 216 pixels"));
    }
    std::vector<std::uint8_t> rgba(image.size() * 4);
    for (std::size_t i = 0; i < image.size(); ++i) {
        const std::uint32_t p = image[i];
        rgba[4 * i + 0] = static_cast<std::uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
        rgba[4 * i + 3] = 255;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = kPresentationWidth;
    png.height = kPresentationHeight;
    png.format = PNG_FORMAT_RGBA;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> bytes;
    int ok = png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr);
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
        bytes.resize(size);
    }
    const std::string png_message = png.message;
    png_image_free(&png);
    if (!ok) {
        return fail("cannot encode PNG: " + png_message);
    }
    return bytes;
}

Result<void, ErrorReport> write_png(const std::filesystem::path& path, const PresentationImage& image)
{
    auto bytes = png_bytes(image);
    if (!bytes) {
        return fail(ErrorReport::plain("cannot write " + display_path(path) + ": " + bytes.error()));
    }
    return write_whole_file(path, "", *bytes);
}

} // namespace marvex
