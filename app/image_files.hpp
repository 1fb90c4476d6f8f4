#pragma once
#include "core/common/result.hpp"
#include "app/presentation.hpp"
#include "core/video/frame.hpp"

#include <filesystem>
#include <string>

namespace marvex {

// Writes the frame buffer as a binary PPM (creating or truncating the file). The error text names
// the file and the system's reason.
Result<void, std::string> write_ppm(const std::filesystem::path& path, const FrameBuffer& fb);

// Saves a 288 x 216 presentation image as an 8-bit RGBA PNG (alpha 255), whatever the extension.
Result<void, std::string> write_png(const std::filesystem::path& path, const PresentationImage& image);

} // namespace marvex
