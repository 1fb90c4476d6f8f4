// Pictures encoded by the author library, decoded by the player's own decoder.
#include "author/picture/code_table.hpp"
#include "author/picture/colour.hpp"
#include "author/picture/picture_encoder.hpp"
#include "author/quality/measure.hpp"
#include "tests/author/synthetic_images.hpp"
#include "core/video/ak8000/code_table.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marvex::test {
namespace {

using author::encode_picture;
using author::PictureSettings;

struct Decoded {
    Planes planes;
    author::RgbImage rgb;
};

Decoded decode(const std::vector<std::uint8_t>& packet)
{
    auto planes = decode_picture(packet);
    EXPECT_TRUE(planes.has_value()) << "the player's decoder refused the packet";
    if (!planes) {
        return {};
    }
    const RgbFrame frame = to_rgb_frame(*planes);
    return {*planes, author::RgbImage{author::kLumaWidth, author::kLumaHeight, frame}};
}

// Every picture at several settings: the decoder accepts the packet, its planes equal the
// encoder's own reconstruction sample for sample, and the player's RGB conversion equals the
// encoder's model of it.
TEST(PictureEncoder, DecoderAgreesExactlyWithTheEncodersReconstruction)
{
    const std::vector<PictureSettings> settings{{1, 0}, {50, 0}, {100, 0}, {50, 20000}, {80, 30000}};
    for (const SyntheticImage& source : synthetic_images()) {
        for (const PictureSettings& s : settings) {
            SCOPED_TRACE(source.name + " quality " + std::to_string(s.quality) + " budget " +
                         std::to_string(s.max_bytes));
            auto encoded = encode_picture(source.image, s);
            ASSERT_TRUE(encoded.has_value()) << encoded.error();
            const Decoded decoded = decode(encoded->packet);
            EXPECT_EQ(decoded.planes.luma, encoded->reconstruction.luma);
            EXPECT_EQ(decoded.planes.cb, encoded->reconstruction.cb);
            EXPECT_EQ(decoded.planes.cr, encoded->reconstruction.cr);
            EXPECT_EQ(decoded.rgb.rgb, author::planes_to_rgb(encoded->reconstruction).rgb);
        }
    }
}

struct QualityCase {
    const char* image;
    int quality;
    double min_psnr;
};

// Luma PSNR floors of decoded pictures against their sources.
TEST(PictureEncoder, DecodedPicturesStayAboveAPsnrFloor)
{
    const std::vector<QualityCase> cases{
        {"gradient", 50, 48.0},  {"soft_shapes", 50, 48.0}, {"hard_edges", 50, 48.0}, {"saturated", 50, 40.0},
        {"flat_grey", 50, 60.0}, {"gradient", 100, 52.0},   {"soft_shapes", 1, 32.0}, {"noise", 50, 40.0},
    };
    const auto images = synthetic_images();
    for (const QualityCase& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " quality " + std::to_string(c.quality));
        const auto it = std::find_if(images.begin(), images.end(), [&](const auto& i) { return i.name == c.image; });
        ASSERT_NE(it, images.end());
        auto encoded = encode_picture(it->image, {c.quality, 0});
        ASSERT_TRUE(encoded.has_value());
        EXPECT_GE(author::luma_psnr(it->image, decode(encoded->packet).rgb), c.min_psnr);
    }
}

// The rate control meets each budget and spends it: a larger budget never gives a worse picture.
TEST(PictureEncoder, RateControlMeetsTheBudget)
{
    const auto images = synthetic_images();
    const auto& noise = *std::find_if(images.begin(), images.end(), [](const auto& i) { return i.name == "noise"; });
    double previous_psnr = 0.0;
    for (std::size_t budget : {20000u, 30000u, 45000u, 70000u}) {
        SCOPED_TRACE(budget);
        auto encoded = encode_picture(noise.image, {100, budget});
        ASSERT_TRUE(encoded.has_value());
        EXPECT_LE(encoded->packet.size(), budget);
        EXPECT_GT(encoded->packet.size(), budget * 8 / 10) << "the budget is left largely unused";
        const double psnr = author::luma_psnr(noise.image, decode(encoded->packet).rgb);
        EXPECT_GT(psnr, previous_psnr);
        previous_psnr = psnr;
    }
}

TEST(PictureEncoder, RefusesWhatCannotBeEncoded)
{
    auto wrong_size = encode_picture(author::RgbImage{100, 100, std::vector<std::uint8_t>(100 * 100 * 3)}, {});
    ASSERT_FALSE(wrong_size.has_value());
    EXPECT_EQ(wrong_size.error(), "picture is 100 x 100, expected 248 x 216");

    // The smallest picture is 1,358 bytes; no scale brings noise under 1,400 bytes.
    const auto images = synthetic_images();
    const auto& noise = *std::find_if(images.begin(), images.end(), [](const auto& i) { return i.name == "noise"; });
    EXPECT_FALSE(encode_picture(noise.image, {50, 1400}).has_value());
}

// A flat mid-grey picture is every block as a lone end-of-block code: the smallest picture.
TEST(PictureEncoder, FlatGreyIsTheSmallestPicture)
{
    auto encoded = encode_picture(solid_image(128, 128, 128), {});
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(encoded->packet.size(), 1358u);
}

// The encoder's code table and the decoder's were typed separately from the same listing.
TEST(PictureEncoder, CodeTableMatchesTheDecodersListing)
{
    std::size_t regular = 0;
    for (const ak8000::CodeRow& row : ak8000::kCodeRows) {
        std::uint16_t bits = 0;
        for (char c : row.bits) {
            bits = static_cast<std::uint16_t>((bits << 1) | (c == '1' ? 1 : 0));
        }
        if (row.kind == ak8000::CodeKind::EndOfBlock) {
            EXPECT_EQ(bits, author::kEndOfBlockCode.bits);
            EXPECT_EQ(row.length, author::kEndOfBlockCode.length);
            continue;
        }
        if (row.kind == ak8000::CodeKind::Escape) {
            EXPECT_EQ(bits, author::kEscapeCode.bits);
            EXPECT_EQ(row.length, author::kEscapeCode.length);
            continue;
        }
        ++regular;
        const auto code = author::find_regular_code(row.run, row.level);
        ASSERT_TRUE(code.has_value()) << row.bits;
        EXPECT_EQ(code->bits, bits) << row.bits;
        EXPECT_EQ(code->length, row.length) << row.bits;
    }
    EXPECT_EQ(regular, author::kRegularCodes.size());
}

} // namespace
} // namespace marvex::test
