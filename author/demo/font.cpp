/*
 * Draws fixed-width bitmap text into an RGB image, taking the glyphs and unscaled widths from the
 * core font; pixels outside the image are skipped one by one.
 */
#include "author/demo/font.hpp"

#include "core/common/font_5x7.hpp"

namespace marvex::author {

int text_width(std::string_view text, int scale)
{
    // The qualifier is needed because this function's own name hides the core one.
    return marvex::text_width(text) * scale;
}

void draw_text(RgbImage& image, std::string_view text, int x, int y, int scale, Rgb colour)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& rows = glyph(text[i]);
        for (int row = 0; row < kGlyphHeight * scale; ++row) {
            for (int col = 0; col < kGlyphWidth * scale; ++col) {
                // The highest of a row's kGlyphWidth bits is its left column. Dividing by scale
                // repeats each bit: at scale 2, col 0 and 1 test the same one. Clear bits leave
                // the background untouched.
                if (((rows[static_cast<std::size_t>(row / scale)] >> (kGlyphWidth - 1 - col / scale)) & 1) == 0) {
                    continue;
                }
                const int px = x + static_cast<int>(i) * kGlyphAdvance * scale + col;
                const int py = y + row;
                if (px < 0 || py < 0 || px >= image.width || py >= image.height) {
                    continue;
                }
                std::uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(py) * image.width + px) * 3;
                p[0] = colour.r;
                p[1] = colour.g;
                p[2] = colour.b;
            }
        }
    }
}

} // namespace marvex::author
