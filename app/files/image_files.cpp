/*
 * Encodes pictures in memory and hands the finished bytes to write_whole_file: a frame buffer goes
 * out as PPM, a presentation image as PNG. A picture that cannot be encoded is therefore reported
 * before its path is opened for writing.
 */
#include "app/files/image_files.hpp"

#include "app/files/exports.hpp"
#include "core/common/path_names.hpp"
#include "core/video/png.hpp"
#include "core/video/ppm.hpp"

#include <vector>

namespace marvex {

Result<void, ErrorReport> write_ppm(const std::filesystem::path& path, const FrameBuffer& fb)
{
    return write_whole_file(path, "", ppm_bytes(fb));
}

Result<std::vector<std::uint8_t>, std::string> png_bytes(const PresentationImage& image)
{
    // The loop and the encoder both rely on 288 x 216 = 62,208 pixels; an image that was never
    // filled is empty and is refused here.
    if (image.size() != kPresentationPixels) {
        return fail(std::string("the picture is not 288 x 216 pixels"));
    }
    std::vector<std::uint8_t> rgba(image.size() * 4);
    for (std::size_t i = 0; i < image.size(); ++i) {
        const std::uint32_t p = image[i];
        // The top byte of the pixel is dropped: 0x00123456 becomes 12 34 56 FF.
        rgba[4 * i + 0] = static_cast<std::uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
        rgba[4 * i + 3] = 255;
    }
    auto bytes = marvex::png_bytes(rgba, kPresentationWidth, kPresentationHeight, PngPixels::Rgba);
    if (!bytes) {
        return fail("cannot encode PNG: " + bytes.error());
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
