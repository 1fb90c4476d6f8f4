/*
 * Builds binary PPM files in memory, from RGB bytes or from the frame buffer's packed pixels. Both
 * forms start with the same header routine, which reserves space for the whole file so that
 * appending the pixels need not reallocate.
 */
#include "core/video/ppm.hpp"

#include <string>

namespace marvex {

namespace {

// The header of a binary PPM, in a buffer with room for the `pixels` R, G, B bytes that follow it.
std::vector<std::uint8_t> ppm_header(std::size_t width, std::size_t height, std::size_t pixels)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<std::uint8_t> bytes;
    bytes.reserve(header.size() + 3 * pixels);
    bytes.insert(bytes.end(), header.begin(), header.end());
    return bytes;
}

} // namespace

std::vector<std::uint8_t> ppm_bytes(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height)
{
    std::vector<std::uint8_t> bytes = ppm_header(width, height, rgb.size() / 3);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    return bytes;
}

std::vector<std::uint8_t> ppm_bytes(const FrameBuffer& fb)
{
    std::vector<std::uint8_t> bytes = ppm_header(kPictureWidth, kPictureHeight, kPicturePixels);
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        // Pixels absent from a short buffer are written as black, so the data still has the
        // 160,704 bytes the header announces.
        const std::uint32_t p = i < fb.pixels.size() ? fb.pixels[i] : 0;
        // 0x00123456 gives the bytes 12, 34, 56.
        bytes.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(p & 0xFF));
    }
    return bytes;
}

} // namespace marvex
