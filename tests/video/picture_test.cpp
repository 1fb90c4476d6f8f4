#include "core/video/ak8000/block.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/colour.hpp"
#include "core/video/frame.hpp"
#include "core/video/video_dsp.hpp"
#include "tests/support/picture_encoder.hpp"
#include "tests/support/row_decoder_reference.hpp"
#include "tests/support/transform_reference.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace marvex {
namespace {

using test::BitWriter;
using test::CodedBlock;
using test::PictureContent;

// What a picture must decode to, straight from the rules: DC prediction per row (Y1 to Y3 from
// Y0's DC), dequantisation, and the transform as its double sum.
Planes reference_planes(const PictureContent& content)
{
    Planes planes;
    for (int row = 0; row < 27; ++row) {
        std::int32_t luma_dc = 0, cb_dc = 0, cr_dc = 0;
        for (int column = 0; column < 31; ++column) {
            for (int kind = 0; kind < 6; ++kind) {
                const CodedBlock& block = content.blocks[PictureContent::index(row, column, kind)];
                std::int32_t* predictor = kind < 4 ? &luma_dc : (kind == 4 ? &cb_dc : &cr_dc);
                const std::int32_t dc = block[0] + *predictor;
                if (kind == 0 || kind >= 4) {
                    *predictor = dc;
                }
                const auto& q = kind < 4 ? content.luma_q : content.chroma_q;
                ak8000::ScaledBlock x{};
                for (int k = 0; k < 16; ++k) {
                    x[k] = std::int64_t{k == 0 ? dc : block[k]} * q[k] * content.scale;
                }
                const bool chroma = kind >= 4;
                const int left = chroma ? 4 * column : 8 * column + (kind % 2) * 4 * (kind < 4);
                const int top = chroma ? 4 * row : 8 * row + (kind / 2) * 4 * (kind < 4);
                std::vector<std::int32_t>& plane = kind < 4 ? planes.luma : (kind == 4 ? planes.cb : planes.cr);
                const int stride = chroma ? 124 : 248;
                const ak8000::SampleBlock samples = test::reference_transform(x);
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) {
                        plane[(top + i) * stride + left + j] = samples[4 * i + j];
                    }
                }
            }
        }
    }
    return planes;
}

void expect_same_planes(const Planes& actual, const Planes& expected)
{
    EXPECT_EQ(actual.luma, expected.luma);
    EXPECT_EQ(actual.cb, expected.cb);
    EXPECT_EQ(actual.cr, expected.cr);
}

TEST(DecodePicture, SmallestWellFormedPictureIsMidGrey)
{
    const PictureContent content; // every block a lone end-of-block code
    const auto packet = test::encode_picture(content);
    ASSERT_EQ(packet.size(), 1358u);
    const auto planes = decode_picture(packet);
    ASSERT_TRUE(planes);
    for (const auto* plane : {&planes->luma, &planes->cb, &planes->cr}) {
        EXPECT_TRUE(std::all_of(plane->begin(), plane->end(), [](std::int32_t v) { return v == 0; }));
    }
    const RgbFrame frame = to_rgb_frame(*planes);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b == 128; }));
}

PictureContent chosen_content()
{
    PictureContent content;
    content.scale = 3;
    for (int k = 0; k < 16; ++k) {
        content.luma_q[k] = static_cast<std::uint8_t>(4 + k);
        content.chroma_q[k] = static_cast<std::uint8_t>(20 - k);
    }
    // Row 0: a DC staircase across the whole row, Y1 to Y3 left to repeat Y0's DC, chroma steps.
    for (int column = 0; column < 31; ++column) {
        content.block(0, column, 0)[0] = column % 2 ? 9 : -4;
        content.block(0, column, 4)[0] = 3;
        content.block(0, column, 5)[0] = -2;
    }
    // Row 1: AC at every position (one block per position), an escape of -512, a run to 15.
    for (int k = 0; k < 16; ++k) {
        content.block(1, k, k % 4)[k] = k % 3 == 0 ? 17 : -(k + 1);
        content.block(1, k, 4 + k % 2)[k] = 200 - 25 * k;
    }
    content.block(1, 20, 1)[0] = -512;
    content.block(1, 21, 2)[15] = 25; // run 15 from scan 0: the block ends without end-of-block
    content.block(1, 22, 3)[15] = -512;
    CodedBlock& dense = content.block(1, 23, 0);
    for (int k = 0; k < 16; ++k) {
        dense[k] = (k % 2 ? 1 : -1) * (31 * k + 5);
    }
    // Row 2 starts its predictors from zero again.
    content.block(2, 0, 0)[0] = 1;
    return content;
}

TEST(DecodePicture, ChosenCoefficientsDecodeToTheirPlanes)
{
    const PictureContent content = chosen_content();
    const auto planes = decode_picture(test::encode_picture(content));
    ASSERT_TRUE(planes);
    expect_same_planes(*planes, reference_planes(content));
    // Spot checks worked by hand. Row 0, macroblock 1: Y0's DC is -4 + 9 = 5; with s = 3 and
    // QY[0] = 4, X[0] = 60 and every sample is (60 + 128) >> 8 = 0. Macroblock 2: DC 1, sample 0;
    // the DC keeps growing by 5 per pair, so macroblock 29 has DC 5 x 14 + 5 = 75, X[0] = 900,
    // samples (900 + 128) >> 8 = 4, repeated by Y1 to Y3.
    EXPECT_EQ(planes->luma[8 * 29], 4);
    EXPECT_EQ(planes->luma[7 * 248 + 8 * 29 + 7], 4);
    // Cb DC after macroblock c is 3 (c + 1); X[0] = 3 (c + 1) x 20 x 3; macroblock 30 gives
    // 5580 -> (5580 + 128) >> 8 = 22.
    EXPECT_EQ(planes->cb[4 * 30], 22);
}

TEST(DecodePicture, EscapesEverywhereDecodeLikeTableCodes)
{
    const PictureContent content = chosen_content();
    const auto with_table = decode_picture(test::encode_picture(content));
    const auto with_escapes = decode_picture(test::encode_picture(content, 0, test::EscapeUse::Always));
    ASSERT_TRUE(with_table);
    ASSERT_TRUE(with_escapes);
    expect_same_planes(*with_escapes, *with_table);
}

TEST(DecodePicture, RandomPicturesMatchTheReference)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> level(-512, 511);
    std::uniform_int_distribution<int> position(0, 15);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int trial = 0; trial < 3; ++trial) {
        PictureContent content;
        content.scale = static_cast<std::uint8_t>(byte(random));
        for (int k = 0; k < 16; ++k) {
            content.luma_q[k] = static_cast<std::uint8_t>(byte(random));
            content.chroma_q[k] = static_cast<std::uint8_t>(byte(random));
        }
        for (CodedBlock& block : content.blocks) {
            const int count = position(random) % (trial + 2);
            for (int i = 0; i < count; ++i) {
                block[position(random)] = level(random) / (trial == 0 ? 40 : 1);
            }
        }
        const auto packet = test::encode_picture(content, trial * 100);
        const Planes expected = reference_planes(content);
        // The one-code-at-a-time reference, the portable row decoder, and the one in use (this
        // processor's fastest).
        for (const VideoDsp* dsp : {&test::reference_video_dsp(), &portable_video_dsp(), &video_dsp()}) {
            Planes planes;
            ASSERT_TRUE(decode_picture(packet, planes, *dsp)) << "trial " << trial;
            expect_same_planes(planes, expected);
        }
    }
}

TEST(DecodePicture, PlanesCanBeReusedBetweenPictures)
{
    Planes planes;
    ASSERT_TRUE(decode_picture(test::encode_picture(chosen_content()), planes));
    ASSERT_TRUE(decode_picture(test::encode_picture(PictureContent{}), planes));
    expect_same_planes(planes, Planes{});
}

} // namespace
} // namespace marvex
