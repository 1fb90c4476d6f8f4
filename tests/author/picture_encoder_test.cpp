// Pictures encoded by the author library, decoded by the player's own decoder.
#include "author/picture/code_table.hpp"
#include "author/picture/colour.hpp"
#include "author/picture/picture_encoder.hpp"
#include "author/quality/measure.hpp"
#include "core/video/ak8000/code_table.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/colour.hpp"
#include "core/video/frame.hpp"
#include "tests/author/synthetic_images.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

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

// Every picture at several settings: the decoder accepts the packet and its planes equal the
// encoder's own reconstruction (worked out from its levels) sample for sample.
TEST(PictureEncoder, DecoderAgreesExactlyWithTheEncodersReconstruction)
{
    const std::vector<PictureSettings> settings{{1, 0},      {50, 0},      {100, 0},   {50, 20000},
                                                {80, 30000}, {100, 10240}, {100, 3000}};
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

// The finest picture that fits `budget` with chroma steps twice luma's (luma steps first), if any
// scale up to 255 makes one.
std::optional<author::EncodedPicture> luma_first(const author::RgbImage& image, std::size_t budget)
{
    const author::SourcePlanes planes = author::rgb_to_planes(image);
    const auto at = [&](int scale) {
        author::Quantisation q;
        q.scale = static_cast<std::uint8_t>(scale);
        q.luma.fill(16);
        q.chroma.fill(32);
        return author::encode_planes(planes, q);
    };
    if (at(255).packet.size() > budget) {
        return std::nullopt;
    }
    int lo = 7;   // too fine
    int hi = 255; // fits
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (at(mid).packet.size() <= budget ? hi : lo) = mid;
    }
    return at(hi);
}

// At a budget that binds, the encoder's split of steps between luma and chroma, chosen by the
// full-colour error, shows a picture at least as close in R, G and B as luma-first steps do, and
// never exceeds the budget, also where luma-first steps cannot meet it at all.
TEST(PictureEncoder, SplitChosenByFullColourErrorBeatsLumaFirst)
{
    for (const SyntheticImage& source : synthetic_images()) {
        if (source.name == "flat_grey") {
            continue; // fits any budget at the finest steps
        }
        for (std::size_t budget : {5000u, 12000u}) {
            SCOPED_TRACE(source.name + " budget " + std::to_string(budget));
            auto encoded = encode_picture(source.image, {100, budget});
            ASSERT_TRUE(encoded.has_value()) << encoded.error();
            EXPECT_LE(encoded->packet.size(), budget);
            const auto baseline = luma_first(source.image, budget);
            if (baseline) {
                EXPECT_GE(author::rgb_psnr(source.image, decode(encoded->packet).rgb),
                          author::rgb_psnr(source.image, author::planes_to_rgb(baseline->reconstruction)));
            }
        }
    }
}

// Pictures encoded one after another on a thread share its storage: a picture's encode is the
// same whatever was encoded before it, at a budget that binds or not.
TEST(PictureEncoder, EncodesDoNotDependOnTheOnesBefore)
{
    const auto images = synthetic_images();
    const std::vector<PictureSettings> settings{{100, 6000}, {50, 0}, {100, 12000}};
    std::vector<author::EncodedPicture> first;
    for (const SyntheticImage& source : images) {
        for (const PictureSettings& s : settings) {
            auto encoded = encode_picture(source.image, s);
            ASSERT_TRUE(encoded.has_value()) << encoded.error();
            first.push_back(std::move(*encoded));
        }
    }
    std::size_t i = first.size();
    for (auto source = images.rbegin(); source != images.rend(); ++source) {
        for (auto s = settings.rbegin(); s != settings.rend(); ++s) {
            SCOPED_TRACE(source->name + " budget " + std::to_string(s->max_bytes));
            auto again = encode_picture(source->image, *s);
            ASSERT_TRUE(again.has_value());
            --i;
            EXPECT_EQ(again->packet, first[i].packet);
            EXPECT_EQ(again->reconstruction.luma, first[i].reconstruction.luma);
            EXPECT_EQ(again->reconstruction.cb, first[i].reconstruction.cb);
        }
    }
}

TEST(PictureEncoder, RefusesWhatCannotBeEncoded)
{
    auto wrong_size = encode_picture(author::RgbImage{100, 100, std::vector<std::uint8_t>(100 * 100 * 3)}, {});
    ASSERT_FALSE(wrong_size.has_value());
    EXPECT_EQ(wrong_size.error(), "picture is 100 x 100, expected 248 x 216");

    // The smallest picture is 1,358 bytes: no steps bring any picture under that.
    const auto images = synthetic_images();
    const auto& noise = *std::find_if(images.begin(), images.end(), [](const auto& i) { return i.name == "noise"; });
    const auto too_small = encode_picture(noise.image, {50, 1357});
    ASSERT_FALSE(too_small.has_value());
    EXPECT_EQ(too_small.error(), "picture does not fit in 1357 bytes even at the coarsest quantiser steps");
    // Just above it, the coarsest steps the header can carry still make a picture of fine noise.
    const auto coarse = encode_picture(noise.image, {50, 1500});
    ASSERT_TRUE(coarse.has_value());
    EXPECT_LE(coarse->packet.size(), 1500u);
}

// A flat mid-grey picture is every block as a lone end-of-block code: the smallest picture.
TEST(PictureEncoder, FlatGreyIsTheSmallestPicture)
{
    auto encoded = encode_picture(solid_image(128, 128, 128), {});
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(encoded->packet.size(), 1358u);
}

// The encoder's lookup, built from the decoder's listing, finds each regular row's code by its
// run and level, and no code for pairs the listing lacks (those take an escape).
TEST(PictureEncoder, CodeLookupFindsEveryRegularRowAndNothingElse)
{
    std::size_t regular = 0;
    for (const ak8000::CodeRow& row : ak8000::kCodeRows) {
        if (row.kind != ak8000::CodeKind::Regular) {
            continue;
        }
        ++regular;
        const auto code = author::find_regular_code(row.run, row.level);
        ASSERT_TRUE(code.has_value()) << row.bits;
        EXPECT_EQ(code->bits, ak8000::code_value(row.bits)) << row.bits;
        EXPECT_EQ(code->length, row.length) << row.bits;
        EXPECT_EQ(author::coded_pair_bits(row.run, -row.level), row.length + 1) << row.bits;
    }
    EXPECT_EQ(regular, 63u);
    std::size_t found = 0;
    for (int run = -1; run <= 16; ++run) {
        for (int level = -1; level <= 30; ++level) {
            found += author::find_regular_code(run, level).has_value() ? 1 : 0;
        }
    }
    EXPECT_EQ(found, regular);
    EXPECT_EQ(author::coded_pair_bits(0, 26), 6 + 4 + 10);
    EXPECT_EQ(author::coded_pair_bits(15, 1), 6 + 4 + 10);
    EXPECT_EQ(author::kEndOfBlockCode.bits, 0b01u);
    EXPECT_EQ(author::kEndOfBlockCode.length, 2);
    EXPECT_EQ(author::kEscapeCode.bits, 0b001000u);
    EXPECT_EQ(author::kEscapeCode.length, 6);
}

} // namespace
} // namespace marvex::test
