/*
 * Brings a picture of any shape to the disc's frame and reads the text that says how.
 * fit_to_picture picks the part of the source to use and leaves the resampling to scale_region;
 * only padding needs a second step, which lays the scaled picture on a plain colour. The frame's
 * pixels are not square when shown, so shapes are compared with 4:3 and not with the frame's own
 * 248:216.
 */
#include "author/image/fit.hpp"

#include "author/image/scale.hpp"

#include <algorithm>
#include <cmath>

namespace marvex::author {
namespace {

// The shape a player shows the picture at: 4 wide, 3 high.
constexpr int kShownWidth = 4;
constexpr int kShownHeight = 3;

// The value of a hex digit in either case, or -1 for another character.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The middle 4:3 part of the picture.
SourceRegion crop_region(int width, int height)
{
    const double w = width;
    const double h = height;
    // Cross-multiplied in whole numbers, so an exact 4:3 picture is not cut by rounding. For 1920
    // x 1080, 5760 is above 4320: 1440 columns are kept, with 240 dropped on each side.
    if (static_cast<long long>(width) * kShownHeight > static_cast<long long>(height) * kShownWidth) {
        const double kept = h * kShownWidth / kShownHeight;
        return {(w - kept) / 2.0, 0.0, kept, h};
    }
    // Tall pictures, and exact 4:3 ones, for which the kept height is the full height. 1080 x 1920
    // keeps 810 rows, starting at 555.
    const double kept = w * kShownHeight / kShownWidth;
    return {0.0, (h - kept) / 2.0, w, kept};
}

RgbImage pad_picture(const RgbImage& image, const std::array<std::uint8_t, 3>& colour)
{
    // The size the whole picture takes inside the frame, in the disc's pixels: the full width of a
    // wide picture (its height in proportion), the full height of a tall one.
    int w = kLumaWidth;
    int h = kLumaHeight;
    const auto wide = static_cast<long long>(image.width) * kShownHeight;
    const auto high = static_cast<long long>(image.height) * kShownWidth;
    if (wide > high) {
        // 1920 x 1080 gives 216 x 4320 / 5760 = 162 rows. The lower limit of 1 keeps a very flat
        // picture from rounding away to nothing.
        h = std::max(1, static_cast<int>(std::lround(static_cast<double>(kLumaHeight) * high / wide)));
    } else if (wide < high) {
        w = std::max(1, static_cast<int>(std::lround(static_cast<double>(kLumaWidth) * wide / high)));
    }
    const RgbImage inner =
        scale_region(image, {0.0, 0.0, static_cast<double>(image.width), static_cast<double>(image.height)}, w, h);
    RgbImage out{kLumaWidth, kLumaHeight,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(kLumaWidth) * kLumaHeight * 3)};
    // The whole frame gets the colour first; the rows of the picture are then copied over it.
    for (std::size_t p = 0; p < out.rgb.size() / 3; ++p) {
        std::copy(colour.begin(), colour.end(), out.rgb.begin() + static_cast<std::ptrdiff_t>(3 * p));
    }
    // An odd remainder goes to the right or the bottom: a width of 105 leaves 143 columns, 71 on
    // the left and 72 on the right.
    const int left = (kLumaWidth - w) / 2;
    const int top = (kLumaHeight - h) / 2;
    for (int y = 0; y < h; ++y) {
        std::copy_n(inner.rgb.begin() + static_cast<std::ptrdiff_t>(y) * w * 3, w * 3,
                    out.rgb.begin() + (static_cast<std::ptrdiff_t>(top + y) * kLumaWidth + left) * 3);
    }
    return out;
}

} // namespace

Result<FitSettings, std::string> parse_fit(std::string_view text)
{
    if (text == "crop" || text == "stretch" || text == "pad") {
        // The empty braces set the pad colour to zeros, so plain "pad" is on black.
        return FitSettings{text == "crop" ? FitMode::Crop : (text == "pad" ? FitMode::Pad : FitMode::Stretch), {}};
    }
    constexpr std::string_view kPad = "pad #";
    // The exact length keeps the six digit reads below inside the text and refuses trailing
    // characters. "pad #FF8000" gives 255, 128, 0.
    if (text.size() == kPad.size() + 6 && text.substr(0, kPad.size()) == kPad) {
        FitSettings fit{FitMode::Pad, {}};
        for (std::size_t c = 0; c < 3; ++c) {
            const int high = hex_digit(text[kPad.size() + 2 * c]);
            const int low = hex_digit(text[kPad.size() + 2 * c + 1]);
            if (high < 0 || low < 0) {
                return fail(std::string("expected ") + kFitForms);
            }
            fit.pad[c] = static_cast<std::uint8_t>(high * 16 + low);
        }
        return fit;
    }
    return fail(std::string("expected ") + kFitForms);
}

RgbImage fit_to_picture(const RgbImage& image, const FitSettings& fit)
{
    // Must come before the modes: taken as square pixels, 248 x 216 is narrower than 4:3 (744
    // against 864), and cropping would cut it to 186 rows.
    if (image.width == kLumaWidth && image.height == kLumaHeight) {
        return image;
    }
    switch (fit.mode) {
    case FitMode::Crop:
        return scale_region(image, crop_region(image.width, image.height), kLumaWidth, kLumaHeight);
    case FitMode::Pad:
        return pad_picture(image, fit.pad);
    case FitMode::Stretch:
        break;
    }
    return scale_region(image, {0.0, 0.0, static_cast<double>(image.width), static_cast<double>(image.height)},
                        kLumaWidth, kLumaHeight);
}

} // namespace marvex::author
