#pragma once
// The one built-in bitmap font, for the window's short messages and the pictures the authoring tool
// draws text on: 5 x 7 pixel glyphs for printable ASCII.
#include <array>
#include <cstdint>
#include <string_view>

namespace marvex {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
// From one glyph's left column to the next one's: the glyph and one column of space.
inline constexpr int kGlyphAdvance = 6;

// One row per entry, top first; bit 4 is the leftmost column. Characters outside printable ASCII
// (0x20 to 0x7E) show as '?'.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
const Glyph& glyph(char c);

// Columns that `text` takes: kGlyphAdvance per character, without the last one's trailing space.
int text_width(std::string_view text);

} // namespace marvex
