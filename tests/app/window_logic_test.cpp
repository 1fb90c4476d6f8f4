/*
 * Checks the window code that can run without opening a window: client size, the scale and place
 * that fit a screen area, the error for a video driver that shows nothing, the duration of a frame
 * and the button overlay. The first five tests walk tables of inputs and expected results and name
 * the failing row in the message. The overlay tests share expect_overlay, which draws on a plain
 * image and compares it with the layout table kSquares.
 */
#include "app/cli/options.hpp"
#include "app/files/presentation.hpp"
#include "app/sdl/sdl_window.hpp"
#include "app/timing/frame_pacer.hpp"
#include "app/window/button_overlay.hpp"
#include "app/window/window.hpp"
#include "app/window/window_geometry.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using B = PlaydiaButton;

struct SizeCase {
    std::uint32_t scale;
    bool fullscreen;
    ClientSize expected;
};

TEST(WindowSize, ScaleOrScreen)
{
    // The picture is 288 x 216 at scale 1, so scale 8 gives 2304 x 1728. That is larger than the
    // 1920 x 1080 screen passed in: client_size does not shrink the window, fitting_scale does.
    const SizeCase cases[] = {
        {1, false, {288, 216}},
        {2, false, {576, 432}},
        {8, false, {2304, 1728}},
        {3, true, {1920, 1080}}, // fullscreen ignores the scale
    };
    for (const SizeCase& c : cases) {
        Cli cli;
        cli.scale = c.scale;
        cli.fullscreen = c.fullscreen;
        EXPECT_EQ(client_size(cli, ClientSize{1920, 1080}), c.expected) << c.scale << " " << c.fullscreen;
    }
}

TEST(WindowSize, LargestScaleThatFitsTheUsableArea)
{
    struct Case {
        std::uint32_t asked;
        ClientSize usable;
        std::uint32_t used;
    };
    // The result is the asked scale, lowered to the whole multiples of 288 and 216 that fit, but
    // not below 1. In 1024 x 768 both quotients are about 3.55, which gives 3; a width of 575 is
    // one pixel short for scale 2.
    const Case cases[] = {
        {8, {1280, 1024}, 4},                       // 2304 x 1728 asked; 1152 x 864 fits, 1440 x 1080 does not
        {8, {2560, 1400}, 6},                       // the height decides: 216 x 7 = 1512
        {8, {1024, 768}, 3},  {5, {1440, 1080}, 5}, // exactly the usable area
        {3, {1920, 1080}, 3}, {1, {1920, 1080}, 1}, {8, {287, 216}, 1}, // none fits: 1
        {2, {575, 2000}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitting_scale(c.asked, c.usable), c.used)
            << c.asked << " in " << c.usable.width << "x" << c.usable.height;
    }
}

TEST(WindowSize, CentredInTheUsableArea)
{
    struct Case {
        ScreenArea area;
        ClientSize size;
        ScreenPoint place;
    };
    // Half of the spare space is added to the area's own origin, so below the panel y = 32 + (1048
    // - 432) / 2 = 340, and on the area starting at 1920 x = 1920 + (1280 - 288) / 2 = 2416.
    const Case cases[] = {
        {{{0, 0}, {1280, 1024}}, {1152, 864}, {64, 80}},
        {{{0, 32}, {1920, 1048}}, {576, 432}, {672, 340}}, // a panel at the top
        {{{1920, 0}, {1280, 1024}}, {288, 216}, {2416, 404}},
        {{{10, 20}, {200, 100}}, {288, 216}, {10, 20}}, // larger: at the corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centred_in(c.area, c.size), c.place) << c.size.width << "x" << c.size.height;
    }
}

TEST(WindowDriver, OneThatShowsNothingIsAnErrorUnlessAskedFor)
{
    struct Case {
        const char* driver;
        const char* requested; // SDL_VIDEODRIVER, null when unset
        bool error;
    };
    // A driver that shows nothing is accepted only when the request names it. The request is a
    // comma-separated list, compared name by name without regard to case: "offscreen2" does not
    // match "offscreen", and an empty entry matches nothing.
    const Case cases[] = {
        {"x11", nullptr, false},
        {"wayland", nullptr, false},
        {"KMSDRM", nullptr, false},
        {"windows", nullptr, false},
        {"offscreen", nullptr, true},
        {"dummy", nullptr, true},
        {"evdev", nullptr, true},
        {"offscreen", "", true},
        {"offscreen", "x11", true},
        {"offscreen", "offscreen2", true},
        {"offscreen", "offscreen", false},
        {"offscreen", "OffScreen", false},
        {"offscreen", "x11,offscreen", false},
        {"dummy", "dummy,", false},
        {"dummy", ",x11", true},
        {"evdev", "x11,evdev,wayland", false},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so an unset request gets its own
        // text.
        SCOPED_TRACE(std::string(c.driver) + " / " + (c.requested != nullptr ? c.requested : "(unset)"));
        const std::optional<std::string> error = invisible_driver_error(c.driver, c.requested);
        ASSERT_EQ(error.has_value(), c.error);
        if (error) {
            EXPECT_EQ(*error, "no display available: SDL fell back to its " + std::string(c.driver) +
                                  " video driver, which shows nothing (run marvex on a desktop, or use --headless)");
        }
    }
}

TEST(WindowPacing, FrameDurationInNanosecondsWithZeroLikeOne)
{
    // The division drops the fraction: 1'000'000'000 / 60 gives 16'666'666 ns. Zero must not reach
    // the division.
    const std::pair<std::uint32_t, long> cases[] = {{0, 1'000'000'000}, {1, 1'000'000'000}, {2, 500'000'000},
                                                    {30, 33'333'333},   {60, 16'666'666},   {1000, 1'000'000},
                                                    {4000, 250'000}};
    for (const auto& [fps, ns] : cases) {
        EXPECT_EQ(frame_duration(fps).count(), ns) << fps;
    }
}

struct Square {
    PlaydiaButton button;
    int x;
    int y;
    std::uint32_t held;
};

// The overlay layout, written out square by square.
constexpr Square kSquares[] = {
    {B::Up, 24, 176, 0x00D8FF},   {B::Left, 12, 188, 0x00D8FF},    {B::Right, 36, 188, 0x00D8FF},
    {B::Down, 24, 200, 0x00D8FF}, {B::Select, 128, 204, 0x00D8FF}, {B::Start, 160, 204, 0x00D8FF},
    {B::A, 276, 188, 0xFF9F1A},   {B::B, 264, 200, 0xFF9F1A},
};
// Differs from the idle grey and both held colours, so a drawn pixel always counts as changed.
constexpr std::uint32_t kBackground = 0x123456;

// The two checks work together: the squares do not overlap, so if all their 8 x 64 = 512 pixels
// have the right colour and exactly 512 pixels changed, nothing was drawn outside them.
void expect_overlay(const ButtonSet& held)
{
    PresentationImage image(kPresentationPixels, kBackground);
    draw_button_overlay(image, held);
    std::size_t changed = 0;
    for (std::uint32_t px : image) {
        changed += px != kBackground ? 1 : 0;
    }
    EXPECT_EQ(changed, 8u * 64u) << "only the eight 8 x 8 squares are drawn";
    for (const Square& sq : kSquares) {
        const std::uint32_t colour = held[sq.button] ? sq.held : 0x404040;
        for (int y = sq.y; y < sq.y + 8; ++y) {
            for (int x = sq.x; x < sq.x + 8; ++x) {
                ASSERT_EQ(image[static_cast<std::size_t>(y * 288 + x)], colour)
                    << "button " << static_cast<int>(sq.button) << " at " << x << "," << y;
            }
        }
    }
}

TEST(ButtonOverlay, IdleSquaresAreDarkGrey)
{
    expect_overlay(ButtonSet{});
}

TEST(ButtonOverlay, EachHeldButtonLightsItsOwnSquare)
{
    for (const Square& sq : kSquares) {
        SCOPED_TRACE(static_cast<int>(sq.button));
        expect_overlay(ButtonSet::only(sq.button));
    }
    // All buttons at once: no square may depend on another being idle.
    ButtonSet all;
    all.held.fill(true);
    expect_overlay(all);
}

} // namespace
} // namespace marvex
