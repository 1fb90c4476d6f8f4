#include "core/video/ppm.hpp"

#include <string>

namespace marvex {

std::vector<std::uint8_t> ppm_bytes(const FrameBuffer& fb)
{
    const std::string header =
        "P6\n" + std::to_string(kPictureWidth) + " " + std::to_string(kPictureHeight) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(header.size() + kRgbFrameBytes);
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        const std::uint32_t p = i < fb.pixels.size() ? fb.pixels[i] : 0;
        bytes.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(p & 0xFF));
    }
    return bytes;
}

} // namespace marvex
