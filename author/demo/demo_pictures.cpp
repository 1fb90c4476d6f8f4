/*
 * Paints the demo's pictures from formulas, so they need no image files and a repeated call gives
 * the same pixels. Each picture starts as a blank kW x kH image, gets a background written pixel
 * by pixel through put, and is finished with text and, in the intro, a ball. That order matters:
 * put overwrites what is there, so anything drawn before the background would be lost. Frames
 * share no state; motion comes from the frame number f alone.
 */
#include "author/demo/demo_content.hpp"
#include "author/demo/font.hpp"

#include <algorithm>
#include <cmath>

namespace marvex::author {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = kLumaWidth;
constexpr int kH = kLumaHeight;

RgbImage blank()
{
    // Three bytes per pixel, rows packed without padding; the vector zero-fills them, so the image
    // starts black.
    return RgbImage{kW, kH, std::vector<std::uint8_t>(kW * kH * 3)};
}

// Clamps before the cast because converting an out-of-range double to a byte is undefined. The
// fraction is dropped: 254.9 gives 254.
std::uint8_t to_byte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Has no bounds check and uses kW as the row length, so x and y must be inside the picture and img
// must have the size blank gives.
void put(RgbImage& img, int x, int y, double r, double g, double b)
{
    std::uint8_t* p = img.rgb.data() + (static_cast<std::size_t>(y) * kW + x) * 3;
    p[0] = to_byte(r);
    p[1] = to_byte(g);
    p[2] = to_byte(b);
}

// A text wider than the picture gets a negative start, and draw_text then clips it at both sides.
void centred_text(RgbImage& img, const char* text, int y, int scale, Rgb colour)
{
    draw_text(img, text, (kW - text_width(text, scale)) / 2, y, scale, colour);
}

// A soft-edged disc blended over the image.
void draw_ball(RgbImage& img, double cx, double cy, double radius, Rgb colour)
{
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            // Coverage of the pixel, falling from 1 to 0 over one pixel at the rim. For radius 16,
            // a distance of 15.5 gives 1, 16 gives 0.5 and 16.5 gives 0.
            const double a = std::clamp(radius - d + 0.5, 0.0, 1.0);
            if (a <= 0.0) {
                continue;
            }
            std::uint8_t* p = img.rgb.data() + (static_cast<std::size_t>(y) * kW + x) * 3;
            // Lights the ball from the upper left: the factor is 0.75 at the centre, rises to 1.0
            // towards that side and falls to 0.5 at the opposite one.
            const double shade = 0.75 + 0.25 * std::clamp((cy - y + cx - x) / radius, -1.0, 1.0);
            p[0] = to_byte(p[0] * (1 - a) + colour.r * shade * a);
            p[1] = to_byte(p[1] * (1 - a) + colour.g * shade * a);
            p[2] = to_byte(p[2] * (1 - a) + colour.b * shade * a);
        }
    }
}

} // namespace

std::vector<RgbImage> demo_intro_frames()
{
    std::vector<RgbImage> frames;
    constexpr int kCount = 40;
    for (int f = 0; f < kCount; ++f) {
        RgbImage img = blank();
        // Animation time runs from 0 to 3.9 in steps of 0.1; every movement below is a function of
        // it.
        const double t = f / 10.0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double u = x / double(kW);
                const double v = y / double(kH);
                // Red swings between 40 and 100 and moves one full wave in 40 frames, the length
                // of the sequence. Blue swings between 90 and 160 but needs 50 frames for a wave,
                // so the last frame does not lead back into the first.
                put(img, x, y, 40 + 60 * (0.5 + 0.5 * std::sin(2 * kPi * (u + 0.25 * t))), 30 + 40 * v,
                    90 + 70 * (0.5 + 0.5 * std::cos(2 * kPi * (v - 0.2 * t))));
            }
        }
        // The centre stays at least 30 pixels from the left and right edges, which leaves room for
        // the radius of 16.
        const double bx = 30 + (kW - 60) * (0.5 + 0.5 * std::sin(1.3 * t));
        // The absolute value folds the sine into arcs, so the ball bounces: 150 is the floor and
        // 90 the highest point.
        const double by = 150 - 60 * std::fabs(std::sin(2.2 * t));
        draw_ball(img, bx, by, 16, Rgb{250, 200, 40});
        const std::uint8_t glow = to_byte(180 + 75 * std::sin(3 * t));
        centred_text(img, "MARVEX", 36, 5, Rgb{255, glow, 255});
        centred_text(img, "DISC DEMO", 84, 2, Rgb{230, 230, 230});
        frames.push_back(std::move(img));
    }
    return frames;
}

RgbImage demo_menu_picture()
{
    RgbImage img = blank();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // A vertical gradient that depends on y only, from (10, 20, 70) in the top row to (45,
            // 63, 141) in row 215.
            put(img, x, y, 10 + y / 6.0, 20 + y / 5.0, 70 + y / 3.0);
        }
    }
    centred_text(img, "MENU", 20, 4, Rgb{255, 255, 255});
    draw_text(img, "< LEFT: CIRCLES", 20, 90, 2, Rgb{120, 255, 160});
    draw_text(img, "RIGHT: BARS >", 20, 120, 2, Rgb{255, 200, 120});
    centred_text(img, "WAIT 10 S: INTRO", 180, 1, Rgb{200, 200, 200});
    return img;
}

std::vector<RgbImage> demo_circles_frames()
{
    std::vector<RgbImage> frames;
    for (int f = 0; f < 30; ++f) {
        RgbImage img = blank();
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double d = std::hypot(x - kW / 2.0, y - kH / 2.0);
                // Distance divided by 6 puts the rings about 38 pixels apart. Subtracting 0.6 per
                // frame moves them outwards by 3.6 pixels each time.
                const double wave = std::sin(d / 6.0 - f * 0.6);
                put(img, x, y, 60 + 60 * wave, 140 + 80 * wave, 90 + 40 * std::cos(d / 9.0));
            }
        }
        centred_text(img, "CIRCLES", 8, 3, Rgb{255, 255, 255});
        frames.push_back(std::move(img));
    }
    return frames;
}

RgbImage demo_circles_end_picture()
{
    RgbImage img = blank();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            put(img, x, y, 20, 60 + y / 4.0, 40);
        }
    }
    centred_text(img, "A: AGAIN", 70, 3, Rgb{255, 255, 255});
    centred_text(img, "WAIT: MENU", 120, 2, Rgb{200, 255, 200});
    return img;
}

std::vector<RgbImage> demo_bars_frames()
{
    constexpr std::array<Rgb, 7> kBars{
        {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16}, {235, 16, 235}, {235, 16, 16}, {16, 16, 235}}};
    std::vector<RgbImage> frames;
    for (int f = 0; f < 30; ++f) {
        RgbImage img = blank();
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // The bars scroll left by 6 pixels a frame in the upper half and 8 in the lower,
                // so the halves drift apart. The remainder wraps them round at the picture's edge.
                const int shifted = (x + f * 6 + (y < kH / 2 ? 0 : 2 * f)) % kW;
                // shifted is below kW, so the index stays in 0 to 6: at a width of 248, 247 * 7 /
                // 248 gives 6.
                const Rgb c = kBars[static_cast<std::size_t>(shifted * 7 / kW)];
                put(img, x, y, c.r, c.g, c.b);
            }
        }
        centred_text(img, "BARS", 96, 4, Rgb{0, 0, 0});
        frames.push_back(std::move(img));
    }
    return frames;
}

std::vector<RgbImage> demo_wait_frames()
{
    std::vector<RgbImage> frames;
    for (int f = 0; f < 10; ++f) {
        RgbImage img = blank();
        // One whole sine period over ten frames, so frame 10 would equal frame 0 and the sequence
        // can repeat without a jump.
        const double pulse = 0.5 + 0.5 * std::sin(2 * kPi * f / 10.0);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                put(img, x, y, 30 + 30 * pulse, 20, 50 + 40 * pulse);
            }
        }
        centred_text(img, "PRESS ANY", 70, 3, Rgb{255, 255, 255});
        centred_text(img, "BUTTON", 110, 3, Rgb{255, to_byte(150 + 100 * pulse), 80});
        frames.push_back(std::move(img));
    }
    return frames;
}

} // namespace marvex::author
