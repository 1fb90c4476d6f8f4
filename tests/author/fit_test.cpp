// Pictures of other shapes and sizes made into the disc's 248 x 216 (shown at 4:3): crop, pad and
// stretch, scaling without aliasing in linear light, and a picture of the disc's size untouched.
#include "author/image/fit.hpp"
#include "tests/author/synthetic_images.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace marvex::test {
namespace {

using author::FitMode;
using author::FitSettings;
using author::RgbImage;
using Colour = std::array<std::uint8_t, 3>;

constexpr Colour kRed{220, 30, 30};
constexpr Colour kGreen{30, 200, 30};
constexpr Colour kBlue{30, 30, 220};
constexpr Colour kPad{0x20, 0x40, 0x60};

RgbImage make(int width, int height, const std::function<Colour(int, int)>& colour)
{
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            image.rgb.insert(image.rgb.end(), c.begin(), c.end());
        }
    }
    return image;
}

Colour at(const RgbImage& image, int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

TEST(Fit, TextForms)
{
    struct Case {
        const char* text;
        bool ok;
        FitMode mode;
        Colour pad;
    };
    const std::vector<Case> cases = {
        {"crop", true, FitMode::Crop, {0, 0, 0}},  {"stretch", true, FitMode::Stretch, {0, 0, 0}},
        {"pad", true, FitMode::Pad, {0, 0, 0}},    {"pad #20a0Ff", true, FitMode::Pad, {0x20, 0xA0, 0xFF}},
        {"Pad", false, FitMode::Crop, {}},         {"pad #12345", false, FitMode::Crop, {}},
        {"pad #GG0000", false, FitMode::Crop, {}}, {"pad 203040", false, FitMode::Crop, {}},
        {"cover", false, FitMode::Crop, {}},       {"", false, FitMode::Crop, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fit = author::parse_fit(c.text);
        ASSERT_EQ(fit.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(fit->mode, c.mode);
            EXPECT_EQ(fit->pad, c.pad);
        } else {
            EXPECT_EQ(fit.error(), "expected \"crop\", \"pad\", \"pad #RRGGBB\" or \"stretch\"");
        }
    }
}

// Sources whose edges are red and blue, green in the middle 4:3: what each mode keeps of them, seen
// at the edges and the middle of the frame.
TEST(Fit, CropPadAndStretchKeepWhatTheySay)
{
    // 16:9, the middle 1200 columns (4:3 of its height) green.
    const RgbImage wide = make(1600, 900, [](int x, int) { return x < 200 ? kRed : (x < 1400 ? kGreen : kBlue); });
    // 9:16, the middle 675 rows (462.5 to 1137.5) green.
    const RgbImage tall = make(900, 1600, [](int, int y) { return y < 462 ? kRed : (y < 1138 ? kGreen : kBlue); });
    struct Case {
        const char* name;
        const RgbImage* source;
        FitMode mode;
        Colour left_middle, top_middle, centre, right_middle, bottom_middle;
    };
    const std::vector<Case> cases = {
        {"wide, crop", &wide, FitMode::Crop, kGreen, kGreen, kGreen, kGreen, kGreen},
        {"wide, pad", &wide, FitMode::Pad, kRed, kPad, kGreen, kBlue, kPad},
        {"wide, stretch", &wide, FitMode::Stretch, kRed, kGreen, kGreen, kBlue, kGreen},
        {"tall, crop", &tall, FitMode::Crop, kGreen, kGreen, kGreen, kGreen, kGreen},
        {"tall, pad", &tall, FitMode::Pad, kPad, kRed, kGreen, kPad, kBlue},
        {"tall, stretch", &tall, FitMode::Stretch, kGreen, kRed, kGreen, kGreen, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbImage out = author::fit_to_picture(*c.source, FitSettings{c.mode, kPad});
        ASSERT_EQ(out.width, 248);
        ASSERT_EQ(out.height, 216);
        EXPECT_EQ(at(out, 0, 108), c.left_middle);
        EXPECT_EQ(at(out, 124, 0), c.top_middle);
        EXPECT_EQ(at(out, 124, 108), c.centre);
        EXPECT_EQ(at(out, 247, 108), c.right_middle);
        EXPECT_EQ(at(out, 124, 215), c.bottom_middle);
    }
}

// Padding a 16:9 picture letterboxes it: 162 rows of picture (216 x 3/4), 27 of colour above and below.
TEST(Fit, PadLetterboxesByTheShownShape)
{
    const RgbImage wide = make(1600, 900, [](int, int) { return kGreen; });
    const RgbImage out = author::fit_to_picture(wide, FitSettings{FitMode::Pad, kPad});
    for (int y = 0; y < 216; ++y) {
        EXPECT_EQ(at(out, 124, y), (y < 27 || y >= 189) ? kPad : kGreen) << y;
    }
}

TEST(Fit, APictureOfTheDiscsSizeIsKeptAsItIsAndA43OneFillsTheFrameInEveryMode)
{
    const RgbImage exact = synthetic_images()[4].image; // noise: any resampling would change it
    const RgbImage four_three = make(400, 300, [](int x, int y) { return (x < 200) == (y < 150) ? kRed : kBlue; });
    const RgbImage stretched = author::fit_to_picture(four_three, FitSettings{FitMode::Stretch, {}});
    for (const FitMode mode : {FitMode::Crop, FitMode::Pad, FitMode::Stretch}) {
        EXPECT_EQ(author::fit_to_picture(exact, FitSettings{mode, kPad}).rgb, exact.rgb);
        EXPECT_EQ(author::fit_to_picture(four_three, FitSettings{mode, kPad}).rgb, stretched.rgb);
    }
    EXPECT_EQ(at(stretched, 0, 0), kRed);
    EXPECT_EQ(at(stretched, 247, 0), kBlue);
    EXPECT_EQ(at(stretched, 247, 215), kRed);
}

// One-pixel black and white stripes shrunk 4.03 times: every output pixel covers about four of
// them, half black and half white in light, which is 188 in sRGB (a gamma-space average would give
// 128, and point sampling stripes of black and white).
TEST(Fit, ShrinkingAveragesFineDetailInLinearLight)
{
    const RgbImage stripes = make(1000, 870, [](int x, int) {
        const auto v = static_cast<std::uint8_t>(x % 2 == 0 ? 0 : 255);
        return Colour{v, v, v};
    });
    const RgbImage out = author::fit_to_picture(stripes, FitSettings{FitMode::Stretch, {}});
    int lowest = 255;
    int highest = 0;
    for (const std::uint8_t v : out.rgb) {
        lowest = std::min<int>(lowest, v);
        highest = std::max<int>(highest, v);
    }
    EXPECT_GE(lowest, 183);
    EXPECT_LE(highest, 193);
}

// A picture smaller than the frame grows by linear interpolation: a black-to-white step becomes a
// ramp that never goes back and keeps its ends.
TEST(Fit, GrowingInterpolatesBetweenPixels)
{
    const RgbImage step = make(4, 3, [](int x, int) { return x < 2 ? Colour{0, 0, 0} : Colour{255, 255, 255}; });
    const RgbImage out = author::fit_to_picture(step, FitSettings{FitMode::Stretch, {}});
    EXPECT_EQ(at(out, 0, 100)[0], 0);
    EXPECT_EQ(at(out, 247, 100)[0], 255);
    int between = 0;
    for (int x = 1; x < 248; ++x) {
        EXPECT_GE(at(out, x, 100)[0], at(out, x - 1, 100)[0]) << x;
        between += at(out, x, 100)[0] > 0 && at(out, x, 100)[0] < 255 ? 1 : 0;
    }
    EXPECT_GT(between, 40); // about a quarter of the width, where nearest-neighbour would have none
}

} // namespace
} // namespace marvex::test
