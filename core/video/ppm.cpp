#include "core/video/ppm.hpp"

#include <string>

namespace marvex {

std::vector<std::uint8_t> ppm_bytes(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<std::uint8_t> bytes;
    bytes.reserve(header.size() + rgb.size());
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    return bytes;
}

std::vector<std::uint8_t> ppm_bytes(const FrameBuffer& fb)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(kRgbFrameBytes);
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        const std::uint32_t p = i < fb.pixels.size() ? fb.pixels[i] : 0;
        rgb.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
        rgb.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
        rgb.push_back(static_cast<std::uint8_t>(p & 0xFF));
    }
    return ppm_bytes(rgb, kPictureWidth, kPictureHeight);
}

} // namespace marvex
