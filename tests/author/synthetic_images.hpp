#pragma once
#include "author/picture/picture_types.hpp"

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

} // namespace marvex::test
