#pragma once
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marvex::author {

// The forms a picture file is read in, for messages.
inline constexpr const char* kPictureForms = "JPEG, PNG, PPM or PGM";

// Whether the file's first bytes are those of a form that is read.
bool looks_like_picture(std::span<const std::uint8_t> bytes);

// Reads a picture by its content, whatever its name: a JPEG (turned upright as its EXIF
// orientation says), a PNG (any bit depth or colour type, transparency over black) or a PPM or PGM
// (binary or plain, any maximum value), as 8-bit RGB.
Result<RgbImage, std::string> decode_image(std::span<const std::uint8_t> bytes);
Result<RgbImage, std::string> read_image(const std::filesystem::path& path);

std::vector<std::uint8_t> ppm_bytes(const RgbImage& image);
Result<void, std::string> write_png(const std::filesystem::path& path, const RgbImage& image);

} // namespace marvex::author
