#pragma once
#include "app/files/presentation.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"
#include "core/video/frame.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace marvex {

// Writes the frame buffer as a binary PPM (a new file, or one replacing what was there, written
// through write_whole_file). The error text names the file and the system's reason.
Result<void, ErrorReport> write_ppm(const std::filesystem::path& path, const FrameBuffer& fb);

// A 288 x 216 presentation image as the bytes of an 8-bit RGBA PNG (alpha 255).
Result<std::vector<std::uint8_t>, std::string> png_bytes(const PresentationImage& image);

// Saves a 288 x 216 presentation image as an 8-bit RGBA PNG (alpha 255), whatever the extension.
Result<void, ErrorReport> write_png(const std::filesystem::path& path, const PresentationImage& image);

} // namespace marvex
