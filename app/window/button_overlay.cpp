/*
 * Paints a fixed table of squares straight into the picture's pixels, replacing what was there,
 * with the colour of each chosen by whether its button is held.
 */
#include "app/window/button_overlay.hpp"

#include <algorithm>
#include <array>

namespace marvex {
namespace {

struct OverlaySquare {
    PlaydiaButton button;
    int x;
    int y;
    std::uint32_t held_colour;
};

constexpr std::uint32_t kIdleColour = 0x404040;
constexpr std::uint32_t kDirectionColour = 0x00D8FF;
constexpr std::uint32_t kFaceColour = 0xFF9F1A;
constexpr int kSquareSize = 8;

// Positions are top-left corners and nothing clips them, so each square must lie inside the
// picture: the rightmost ends at 276 + 8 = 284 of 288 columns, the lowest at 204 + 8 = 212 of 216
// rows.
constexpr std::array<OverlaySquare, kButtonCount> kOverlay{{
    {PlaydiaButton::Up, 24, 176, kDirectionColour},
    {PlaydiaButton::Left, 12, 188, kDirectionColour},
    {PlaydiaButton::Right, 36, 188, kDirectionColour},
    {PlaydiaButton::Down, 24, 200, kDirectionColour},
    {PlaydiaButton::Select, 128, 204, kDirectionColour},
    {PlaydiaButton::Start, 160, 204, kDirectionColour},
    {PlaydiaButton::A, 276, 188, kFaceColour},
    {PlaydiaButton::B, 264, 200, kFaceColour},
}};

} // namespace

void draw_button_overlay(PresentationImage& image, const ButtonSet& held)
{
    // The fills below do not check bounds, so an image of another size is left alone.
    if (image.size() != kPresentationPixels) {
        return;
    }
    for (const OverlaySquare& sq : kOverlay) {
        const std::uint32_t colour = held[sq.button] ? sq.held_colour : kIdleColour;
        for (int y = sq.y; y < sq.y + kSquareSize; ++y) {
            const auto row = image.begin() + static_cast<std::ptrdiff_t>(y) * kPresentationWidth;
            std::fill(row + sq.x, row + sq.x + kSquareSize, colour);
        }
    }
}

} // namespace marvex
