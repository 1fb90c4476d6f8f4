#include "core/video/ak8000/block_view.hpp"
#include "core/video/video_dsp.hpp"
#include "tests/support/picture_encoder.hpp"
#include "tests/support/transform_reference.hpp"

#include <gtest/gtest.h>

#include <random>

namespace marvex::ak8000 {
namespace {

using test::BitWriter;

// The portable transform and the one in use (this processor's fastest) on the same blocks.
const VideoDsp* const kTables[] = {&portable_video_dsp(), &video_dsp()};

const char* name_of(const VideoDsp* dsp)
{
    return dsp == &portable_video_dsp() ? "portable" : "in use";
}

TEST(InverseTransform, MatchesTheDoubleSumOnEveryCoefficientPosition)
{
    for (const VideoDsp* dsp : kTables) {
        for (int k = 0; k < 16; ++k) {
            for (const std::int64_t value : {std::int64_t{1} << 20, std::int64_t{-777777}, std::int64_t{255}}) {
                ScaledBlock x{};
                x[k] = value;
                EXPECT_EQ(inverse_transform(x, *dsp), test::reference_transform(x))
                    << name_of(dsp) << " k=" << k << " value=" << value;
            }
        }
    }
}

TEST(InverseTransform, MatchesTheDoubleSumOnDenseBlocksUpToTheLargestValues)
{
    // The largest |X| a packet can produce: a DC of 16,384 times 255 x 255. Beyond it, up to 2^33,
    // the 64-bit form that takes values outside 32 bits.
    constexpr std::int64_t kLargest = 16384LL * 255 * 255;
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> any(-kLargest, kLargest);
    std::uniform_int_distribution<std::int64_t> beyond(-(std::int64_t{1} << 33), std::int64_t{1} << 33);
    std::uniform_int_distribution<int> small(-600, 600);
    std::uniform_int_distribution<int> position(0, 15);
    for (int trial = 0; trial < 3000; ++trial) {
        ScaledBlock x{};
        for (auto& v : x) {
            v = trial % 3 == 0 ? small(random) : (trial % 3 == 1 ? any(random) : beyond(random));
        }
        // Every fourth block keeps only a few coefficients, as real blocks do.
        if (trial % 4 == 0) {
            for (int k = 0; k < 16; ++k) {
                x[k] = position(random) < 3 ? x[k] : 0;
            }
        }
        const SampleBlock expected = test::reference_transform(x);
        for (const VideoDsp* dsp : kTables) {
            ASSERT_EQ(inverse_transform(x, *dsp), expected) << name_of(dsp) << " trial " << trial;
        }
    }
    for (const std::int64_t extreme : {kLargest, -kLargest}) {
        ScaledBlock x;
        x.fill(extreme);
        for (const VideoDsp* dsp : kTables) {
            EXPECT_EQ(inverse_transform(x, *dsp), test::reference_transform(x)) << name_of(dsp);
        }
    }
}

TEST(InverseTransform, DcAloneGivesRoundedEighthBitShift)
{
    for (const std::int64_t dc : {0LL, 127LL, 128LL, 383LL, -1LL, -128LL, -129LL, 4096LL, -1065369600LL}) {
        ScaledBlock x{};
        x[0] = dc;
        SampleBlock expected;
        expected.fill(static_cast<std::int32_t>((dc + 128) >> 8));
        EXPECT_EQ(inverse_transform(x), expected) << dc;
    }
}

// Coefficients read from a bit string, and where the reader stopped.
struct ReadResult {
    Result<void, PictureError> status;
    CoefficientBlock block;
    std::uint64_t position;
};

ReadResult read_from(const BitWriter& bits)
{
    BitReader reader(bits.bytes());
    ReadResult result{{}, {}, 0};
    std::uint16_t written = 0;
    result.status = read_coefficients(reader, result.block, written);
    result.position = reader.position();
    return result;
}

TEST(ReadCoefficients, RunEndingAtPositionFifteenEndsTheBlock)
{
    BitWriter bits;
    bits.put_code("11");               // run 0, level 1 at scan 0
    bits.put(1, 1);                    // negative
    test::write_escape(bits, 14, 300); // scan 1 + 14 = 15: the block is complete
    bits.put_code("01");               // belongs to the next block
    const ReadResult r = read_from(bits);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.block[0], -1);
    EXPECT_EQ(r.block[15], 300);
    EXPECT_EQ(r.position, 3u + 20u);
}

TEST(ReadCoefficients, EscapeOfMinus512WithRun15SetsTheLastCoefficient)
{
    BitWriter bits;
    bits.put_code("001000");
    bits.put(15, 4);
    bits.put_code("1000000000");
    const ReadResult r = read_from(bits);
    ASSERT_TRUE(r.status);
    CoefficientBlock expected{};
    expected[15] = -512;
    EXPECT_EQ(r.block, expected);
    EXPECT_EQ(r.position, 20u);
}

TEST(ReadCoefficients, EveryCodeLandsOnItsZigzagPosition)
{
    // Level n + 1 at scan position n for every n, each with run 0 (escapes beyond the table).
    test::CodedBlock coded{};
    for (int n = 0; n < 16; ++n) {
        coded[kZigzag[n]] = (n % 2 ? -1 : 1) * (n + 1) * 30;
    }
    BitWriter bits;
    test::write_block(bits, coded);
    const ReadResult r = read_from(bits);
    ASSERT_TRUE(r.status);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(r.block[k], coded[k]) << "raster " << k;
    }
}

TEST(ReadCoefficients, Failures)
{
    struct Case {
        const char* name;
        void (*write)(BitWriter&);
        PictureError error;
    };
    const Case cases[] = {
        {"nine leading zeros", [](BitWriter& b) { b.put_code("000000000111"); }, PictureError::InvalidCode},
        {"empty data", [](BitWriter&) {}, PictureError::InvalidCode},
        {"run 2 at scan 14",
         [](BitWriter& b) {
             test::write_escape(b, 14, 5); // lands on scan 14
             b.put_code("00110");          // run 2, level 1
             b.put(0, 1);
             b.put_code("01");
         },
         PictureError::RunPastBlockEnd},
        {"sign bit past the end", [](BitWriter& b) { b.put_code("00111111"); }, PictureError::EndOfData},
        {"escape cut short",
         [](BitWriter& b) {
             b.put_code("001000");
             b.put(3, 4); // 16 bits in 2 bytes: the 10-bit level is missing
         },
         PictureError::EndOfData},
    };
    for (const Case& c : cases) {
        BitWriter bits;
        c.write(bits);
        const ReadResult r = read_from(bits);
        ASSERT_FALSE(r.status) << c.name;
        EXPECT_EQ(r.status.error(), c.error) << c.name;
    }
}

TEST(ReadCoefficients, FieldsEndingExactlyAtTheEndOfTheDataAreRead)
{
    BitWriter bits;
    bits.put_code("00111"); // run 0, level 4
    bits.put(1, 1);         // negative
    bits.put_code("01");    // end of block in the last two bits
    ASSERT_EQ(bits.bit_count(), 8u);
    const ReadResult r = read_from(bits);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.block[0], -4);
    EXPECT_EQ(r.position, 8u);
}

TEST(DecodeBlock, DcPredictionAndDequantisation)
{
    // s = 1, Q[0] = 16: DC 16 gives samples of 1. Y0 codes +16, Y1 codes nothing (repeats Y0's
    // DC), then the next macroblock's Y0 codes +16 again on top of the predictor.
    std::array<std::uint8_t, 16> q{};
    q.fill(1);
    q[0] = 16;
    const Quantisers quantisers = make_quantisers(1, q, q);
    BitWriter bits;
    test::write_table_code(bits, 0, 16); // Y0: DC difference +16
    test::write_end_of_block(bits);
    test::write_end_of_block(bits);      // Y1: lone end of block
    test::write_table_code(bits, 0, 16); // next Y0: +16
    test::write_end_of_block(bits);
    BitReader reader(bits.bytes());
    Planes planes;
    DcPredictors predictors;
    ASSERT_TRUE(decode_block(reader, BlockKind::Y0, predictors, quantisers, planes, 0, 0));
    ASSERT_TRUE(decode_block(reader, BlockKind::Y1, predictors, quantisers, planes, 4, 0));
    EXPECT_EQ(predictors.luma, 16);
    ASSERT_TRUE(decode_block(reader, BlockKind::Y0, predictors, quantisers, planes, 8, 0));
    EXPECT_EQ(predictors.luma, 32);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 12; ++col) {
            EXPECT_EQ(planes.luma[row * 248 + col], col < 8 ? 1 : 2) << row << "," << col;
        }
    }
}

TEST(DecodeBlock, Y1ToY3DoNotMoveTheLumaPredictor)
{
    const std::array<std::uint8_t, 16> q{};
    const Quantisers quantisers = make_quantisers(1, q, q);
    BitWriter bits;
    test::write_table_code(bits, 0, 5); // Y1 with a DC difference of 5
    test::write_end_of_block(bits);
    BitReader reader(bits.bytes());
    Planes planes;
    DcPredictors predictors{7, 0, 0};
    ASSERT_TRUE(decode_block(reader, BlockKind::Y1, predictors, quantisers, planes, 0, 0));
    EXPECT_EQ(predictors.luma, 7);
}

} // namespace
} // namespace marvex::ak8000
