#pragma once
#include "author/picture/picture_types.hpp"

#include <string_view>

namespace marvex::author {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// Draws `text` in the built-in 5 x 7 pixel font (core/common/font_5x7.hpp), each font pixel `scale` x `scale` image
// pixels, with its top-left corner at (x, y); clipped to the image.
void draw_text(RgbImage& image, std::string_view text, int x, int y, int scale, Rgb colour);

// Width in pixels of `text` drawn at `scale`.
int text_width(std::string_view text, int scale);

} // namespace marvex::author
