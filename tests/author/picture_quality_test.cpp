// The quality measures of the author tool, and the chroma fit the picture encoder makes.
#include "author/picture/chroma_fit.hpp"
#include "author/picture/colour.hpp"
#include "author/quality/measure.hpp"
#include "tests/author/synthetic_images.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace marvex::test {
namespace {

using author::RgbImage;

RgbImage offset_image(const RgbImage& image, int offset)
{
    RgbImage out = image;
    for (std::uint8_t& v : out.rgb) {
        v = static_cast<std::uint8_t>(std::clamp(v + offset, 0, 255));
    }
    return out;
}

// The synthetic picture called `name`.
const RgbImage& synthetic(const char* name)
{
    static const auto images = synthetic_images();
    return std::find_if(images.begin(), images.end(), [&](const auto& i) { return i.name == name; })->image;
}

TEST(PictureQuality, IdenticalPicturesScoreTheTop)
{
    const RgbImage& image = synthetic("soft_shapes");
    EXPECT_EQ(author::rgb_psnr(image, image), 99.0);
    EXPECT_EQ(author::luma_psnr(image, image), 99.0);
    EXPECT_DOUBLE_EQ(author::luma_ssim(image, image), 1.0);
    EXPECT_EQ(author::rgb_squared_error(image, image), 0u);
}

// A uniform error of d in every channel: mean squared error d^2 in R, G, B and in luma alike.
TEST(PictureQuality, PsnrOfAKnownError)
{
    const RgbImage grey = solid_image(100, 100, 100);
    for (int d : {1, 3, 10}) {
        SCOPED_TRACE(d);
        const RgbImage off = offset_image(grey, d);
        const double expected = 10.0 * std::log10(255.0 * 255.0 / (d * d));
        EXPECT_NEAR(author::rgb_psnr(grey, off), expected, 1e-9);
        EXPECT_NEAR(author::luma_psnr(grey, off), expected, 1e-9);
        EXPECT_EQ(author::rgb_squared_error(grey, off), 248u * 216u * 3u * static_cast<unsigned>(d * d));
    }
    // An error in blue alone is a third of the full-colour error, and 0.114 of it in luma.
    RgbImage blue = grey;
    for (std::size_t i = 2; i < blue.rgb.size(); i += 3) {
        blue.rgb[i] = 110;
    }
    EXPECT_NEAR(author::rgb_psnr(grey, blue), 10.0 * std::log10(255.0 * 255.0 * 3 / 100.0), 1e-9);
    EXPECT_NEAR(author::luma_psnr(grey, blue), 10.0 * std::log10(255.0 * 255.0 / (1.14 * 1.14)), 1e-9);
}

// SSIM: symmetric, below 1 for any change, lower for structure lost than for a small brightness
// shift, and for pictures smaller than a window measured over the whole picture.
TEST(PictureQuality, SsimRanksStructureLossBelowABrightnessShift)
{
    const RgbImage& edges = synthetic("hard_edges");
    const RgbImage shifted = offset_image(edges, 4);
    const RgbImage flat = solid_image(128, 128, 128);
    const double shift_ssim = author::luma_ssim(edges, shifted);
    const double flat_ssim = author::luma_ssim(edges, flat);
    EXPECT_LT(shift_ssim, 1.0);
    EXPECT_GT(shift_ssim, 0.95);
    EXPECT_LT(flat_ssim, 0.5);
    EXPECT_DOUBLE_EQ(author::luma_ssim(edges, flat), author::luma_ssim(flat, edges));

    const RgbImage small_a{4, 2, std::vector<std::uint8_t>{0, 0, 0, 50, 50, 50, 100, 100, 100, 150, 150, 150,
                                                           0, 0, 0, 50, 50, 50, 100, 100, 100, 150, 150, 150}};
    EXPECT_DOUBLE_EQ(author::luma_ssim(small_a, small_a), 1.0);
    EXPECT_LT(author::luma_ssim(small_a, offset_image(small_a, 40)), 1.0);
}

// Error of the pixels the player shows from `planes` (luma as given, chroma repeated over 2 x 2).
double shown_error(const RgbImage& image, const author::SourcePlanes& planes)
{
    double sum = 0.0;
    for (int y = 0; y < author::kLumaHeight; ++y) {
        for (int x = 0; x < author::kLumaWidth; ++x) {
            const int at = y * author::kLumaWidth + x;
            const int c = (y / 2) * author::kChromaWidth + x / 2;
            const double yp = planes.luma[at] + 128.0;
            const double rgb[3] = {yp + 1.402 * planes.cr[c], yp - 0.344136 * planes.cb[c] - 0.714136 * planes.cr[c],
                                   yp + 1.772 * planes.cb[c]};
            for (int k = 0; k < 3; ++k) {
                const double d = std::clamp(rgb[k], 0.0, 255.0) - image.rgb[3 * at + k];
                sum += d * d;
            }
        }
    }
    return sum;
}

// Where nothing clamps and the luma is the source's, the average of the four pixels is already the
// best chroma: the fit leaves it.
TEST(ChromaFit, KeepsTheAverageWhereNothingClamps)
{
    const RgbImage& image = synthetic("soft_shapes");
    const author::SourcePlanes average = author::rgb_to_planes(image);
    author::SourcePlanes fitted = average;
    author::fit_chroma(image, average.luma, fitted);
    for (std::size_t i = 0; i < average.cb.size(); ++i) {
        // Only the rounding of the published conversion factors separates the two.
        ASSERT_NEAR(fitted.cb[i], average.cb[i], 1e-3) << i;
        ASSERT_NEAR(fitted.cr[i], average.cr[i], 1e-3) << i;
    }
}

// Saturated colours clamp, and a luma that is off (as a coarse step leaves it) pulls R, G and B the
// same way: the fitted chroma takes up what it can and the picture shown comes closer.
TEST(ChromaFit, LowersTheErrorWhereChannelsClampOrLumaIsOff)
{
    for (const char* name : {"saturated", "hard_edges", "gradient"}) {
        for (double luma_error : {0.0, 3.0, -6.0}) {
            SCOPED_TRACE(std::string(name) + " luma off by " + std::to_string(luma_error));
            const RgbImage& image = synthetic(name);
            author::SourcePlanes planes = author::rgb_to_planes(image);
            for (double& v : planes.luma) {
                v += luma_error;
            }
            const double before = shown_error(image, planes);
            author::fit_chroma(image, planes.luma, planes);
            const double after = shown_error(image, planes);
            EXPECT_LE(after, before);
            if (luma_error != 0.0 || std::string(name) == "saturated") {
                EXPECT_LT(after, before);
            }
            for (std::size_t i = 0; i < planes.cb.size(); ++i) {
                ASSERT_LE(std::abs(planes.cb[i]), 128.0);
                ASSERT_LE(std::abs(planes.cr[i]), 128.0);
            }
        }
    }
}

} // namespace
} // namespace marvex::test
