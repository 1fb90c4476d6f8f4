#pragma once
// The window's short messages in the built-in 5 x 7 font, laid out as rectangles in the coordinates
// of the 288 x 216 presentation, so that the renderer draws them over the picture without touching it.
#include "core/common/font_5x7.hpp"

#include <string_view>
#include <vector>

namespace marvex {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The lit pixels of `text` with its top-left corner at (x, y): one rectangle per run of lit pixels
// in a glyph row.
std::vector<PixelRect> text_rects(std::string_view text, int x, int y);

} // namespace marvex
