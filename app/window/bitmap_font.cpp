/*
 * Scans each glyph row from left to right and merges neighbouring lit pixels into rectangles one
 * pixel high.
 */
#include "app/window/bitmap_font.hpp"

namespace marvex {

std::vector<PixelRect> text_rects(std::string_view text, int x, int y)
{
    std::vector<PixelRect> rects;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = glyph(text[i]);
        const int left = x + static_cast<int>(i) * kGlyphAdvance;
        for (int row = 0; row < kGlyphHeight; ++row) {
            const unsigned bits = g[static_cast<std::size_t>(row)];
            for (int col = 0; col < kGlyphWidth;) {
                // The leftmost column is the highest bit: 01110 gives one rectangle, 3 wide, from
                // column 1. The bound is tested first, which ends a run at the glyph's edge before
                // the shift count turns negative.
                const auto lit = [&](int c) { return c < kGlyphWidth && ((bits >> (kGlyphWidth - 1 - c)) & 1u) != 0; };
                if (!lit(col)) {
                    ++col;
                    continue;
                }
                const int start = col;
                while (lit(col)) {
                    ++col;
                }
                rects.push_back(PixelRect{left + start, y + row, col - start, 1});
            }
        }
    }
    return rects;
}

} // namespace marvex
