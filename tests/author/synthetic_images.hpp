#pragma once
#include "picture/picture_types.hpp"

#include <string>
#include <vector>

namespace marvex::test {

// Named 248 x 216 test pictures with different kinds of content.
struct SyntheticImage {
    std::string name;
    author::RgbImage image;
};

// Smooth gradients, soft shapes, hard edges, saturated colours, fine noise, flat grey.
std::vector<SyntheticImage> synthetic_images();

// A flat picture of one colour.
author::RgbImage solid_image(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Flat colours far enough apart that a decoded picture of one is still nearest to it.
struct NamedColour {
    const char* name;
    std::uint8_t r, g, b;
};
inline constexpr NamedColour kNamedColours[] = {
    {"black", 0, 0, 0},     {"red", 220, 30, 30},     {"blue", 30, 30, 220},
    {"green", 30, 200, 30}, {"yellow", 230, 220, 40}, {"magenta", 220, 40, 220},
};

// The name of the colour in kNamedColours nearest to a pixel.
std::string colour_name(std::uint8_t r, std::uint8_t g, std::uint8_t b);

} // namespace marvex::test
