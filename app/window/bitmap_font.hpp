#pragma once
// A tiny built-in bitmap font for the window's short messages: 5 x 7 pixel glyphs for printable
// ASCII, laid out as rectangles in the coordinates of the 288 x 216 presentation, so that the
// renderer draws them over the picture without touching it.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace marvex {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
// From one glyph's left column to the next one's: the glyph and one column of space.
inline constexpr int kGlyphAdvance = 6;

// One row per entry, top first; bit 4 is the leftmost column. Characters outside printable ASCII
// (0x20 to 0x7E) show as '?'.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
const Glyph& glyph(char c);

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Columns that `text` takes: kGlyphAdvance per character, without the last one's trailing space.
int text_width(std::string_view text);

// The lit pixels of `text` with its top-left corner at (x, y): one rectangle per run of lit pixels
// in a glyph row.
std::vector<PixelRect> text_rects(std::string_view text, int x, int y);

} // namespace marvex
