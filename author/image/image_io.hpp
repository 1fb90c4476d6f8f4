#pragma once
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

#include <filesystem>
#include <string>

namespace marvex::author {

// Reads a PNG (any bit depth or colour type) or a binary PPM (P6, maxval 255) as 8-bit RGB.
Result<RgbImage, std::string> read_image(const std::filesystem::path& path);
Result<RgbImage, std::string> parse_ppm(const std::vector<std::uint8_t>& bytes);

// Scales to 248 x 216 by averaging the source area under each output pixel (unchanged if it
// already has that size).
RgbImage fit_to_picture(const RgbImage& image);

std::vector<std::uint8_t> ppm_bytes(const RgbImage& image);
Result<void, std::string> write_png(const std::filesystem::path& path, const RgbImage& image);

} // namespace marvex::author
