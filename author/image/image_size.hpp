#pragma once
#include "core/common/result.hpp"

#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace marvex::author {

// The largest picture read: 16,384 pixels a side and 120 million pixels in all (a 108-megapixel
// phone photo fits), so that no file can ask for more than about 360 MB of RGB.
inline constexpr std::uint32_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 120'000'000;

inline Result<void, std::string> check_image_size(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels) {
        return fail(fmt::format("a picture of {} x {} pixels is not read (at most {} a side and {} million in all)",
                                width, height, kMaxImageSide, kMaxImagePixels / 1'000'000));
    }
    return {};
}

} // namespace marvex::author
