#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace marvex::test {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // 4 bytes a pixel, row-major from the top
};

// Decodes a PNG file into 8-bit RGBA; none when the file is not a readable PNG.
std::optional<RgbaImage> read_png(const std::filesystem::path& path);

} // namespace marvex::test
