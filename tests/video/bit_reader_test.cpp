/*
 * Checks the bit reader against values worked out by hand and against a slow reader that takes one
 * bit at a time. Together the tests fix its contract: the highest bit of a byte comes first, a
 * read that does not fit fails and leaves the position alone, and a peek never moves and sees
 * zeros after the end. The generated byte patterns are fixed, so a failure can be repeated.
 */
#include "core/video/structure/bit_reader.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace marvex {
namespace {

TEST(BitReader, ReadsFieldsMostSignificantBitFirst)
{
    const std::vector<std::uint8_t> data{0x00, 0x80, 0x04};
    BitReader reader(data);
    // The single one in 0x80 is bit 8 of the string, so 10 of the 19 bits follow it: 2^10 = 1024.
    // The last five bits are 00100.
    EXPECT_EQ(reader.read_bits(19).value(), 1024u);
    EXPECT_EQ(reader.read_bits(5).value(), 4u);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(BitReader, ReadsThirtyTwoBitsAcrossUnalignedBytes)
{
    const std::vector<std::uint8_t> data{0xAB, 0xCD, 0xEF, 0x12, 0x34};
    BitReader reader(data);
    EXPECT_EQ(reader.read_bits(4).value(), 0xAu);
    // Starting in the middle of a byte, 32 bits touch five bytes, more than a plain 32-bit load
    // would hold.
    EXPECT_EQ(reader.read_bits(32).value(), 0xBCDEF123u);
    // A read of no bits succeeds with 0 and leaves the position at 4 + 32 = 36.
    EXPECT_EQ(reader.read_bits(0).value(), 0u);
    EXPECT_EQ(reader.position(), 36u);
    EXPECT_EQ(reader.read_bits(4).value(), 0x4u);
}

TEST(BitReader, FieldCrossingTheEndFailsWithoutMoving)
{
    const std::vector<std::uint8_t> data{0xFF, 0xF8}; // 13 ones then zeros
    BitReader reader(data);
    reader.skip(3);
    EXPECT_EQ(reader.remaining(), 13u);
    EXPECT_FALSE(reader.read_bits(14).has_value());
    EXPECT_EQ(reader.position(), 3u);
    EXPECT_FALSE(reader.read_bits(33).has_value()); // wider than any field
    // The two failed reads must not have used up anything, so all 13 remaining bits are still
    // there: ten ones and three zeros.
    EXPECT_EQ(reader.read_bits(13).value(), 0x1FF8u);
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_FALSE(reader.read_bits(1).has_value());
    EXPECT_EQ(reader.read_bits(0).value(), 0u);
}

TEST(BitReader, PeekFillsBitsPastTheEndWithZeros)
{
    const std::vector<std::uint8_t> data{0x00, 0x1F}; // last 5 bits are ones
    BitReader reader(data);
    EXPECT_EQ(reader.peek13(), 0x3u);
    reader.skip(11);
    EXPECT_EQ(reader.remaining(), 5u);
    // Five real bits are left; they keep their place at the top of the 13-bit result and eight
    // zeros fill the rest.
    EXPECT_EQ(reader.peek13(), 0x1Fu << 8);
    EXPECT_EQ(reader.position(), 11u);
    reader.skip(5);
    EXPECT_EQ(reader.peek13(), 0u);
}

TEST(BitReader, PeekAgreesWithReadAtEveryPosition)
{
    // Long enough to use both the eight-byte path and the path near the end.
    std::vector<std::uint8_t> data(23);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    // A new reader for each position makes every peek start from a plain skip. The last position
    // still has 13 bits left, because the read, unlike the peek, would fail with fewer.
    for (std::uint64_t p = 0; p + 13 <= data.size() * 8; ++p) {
        BitReader reader(data);
        reader.skip(p);
        const std::uint32_t peeked = reader.peek13();
        ASSERT_EQ(peeked, reader.read_bits(13).value()) << "position " << p;
    }
}

// The bits of `data` from `position`, `width` of them, taken one by one.
std::uint32_t naive_bits(const std::vector<std::uint8_t>& data, std::uint64_t position, unsigned width)
{
    std::uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        const std::uint64_t p = position + i;
        // Bit 11, for example, is in byte 1 and is shifted down by 7 - 3 = 4. Nothing checks the
        // range, so callers keep position + width within the data.
        value = (value << 1) | ((data[p / 8] >> (7 - p % 8)) & 1u);
    }
    return value;
}

TEST(BitReader, SequentialReadsOfEveryWidthMatchTheBitString)
{
    // Mixed widths walk the window through many refills, up to the very last bit.
    std::vector<std::uint8_t> data(41);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 89 + 7);
    }
    for (unsigned seed = 0; seed < 33; ++seed) {
        BitReader reader(data);
        std::uint64_t position = 0;
        for (unsigned step = 0;; ++step) {
            // Steps of 7 modulo 33 go through widths in mixed order, 0, 7, 14, 21, 28, 2 for seed
            // 0. Each seed starts with its own width, so every width from 0 to 32 is tried.
            const unsigned width = (seed + step * 7) % 33;
            const std::uint64_t left = data.size() * 8 - position;
            ASSERT_EQ(reader.remaining(), left);
            // The first width that does not fit ends the round, after checking that the failed
            // read did not move.
            if (width > left) {
                EXPECT_FALSE(reader.read_bits(width).has_value());
                EXPECT_EQ(reader.position(), position);
                break;
            }
            ASSERT_EQ(reader.read_bits(width).value(), naive_bits(data, position, width))
                << "seed " << seed << " position " << position << " width " << width;
            position += width;
        }
    }
}

TEST(BitReader, SkipLandsOnTheRightBit)
{
    std::vector<std::uint8_t> data(30);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 53 + 1);
    }
    BitReader reader(data);
    std::uint64_t position = 0;
    // The first two skips end exactly on bit 64, and the next ones go a single bit and then 100
    // bits further. The total of 185 leaves room in the 240 bits for the 13 that are compared.
    for (const std::uint64_t n : {3u, 61u, 1u, 100u, 7u, 13u}) {
        reader.skip(n);
        position += n;
        ASSERT_EQ(reader.position(), position);
        ASSERT_EQ(reader.peek13(), naive_bits(data, position, 13)) << position;
    }
}

TEST(BitReader, SignificantBitsIgnoreTrailingFill)
{
    struct Case {
        std::vector<std::uint8_t> data;
        std::uint64_t bits;
    };
    // Only the run of 0xFF bytes at the very end counts as fill. An 0xFF before another value is
    // kept, as in FF 00 FF with 16 bits, and data of nothing but fill has none.
    const Case cases[] = {
        {{0x21, 0x00, 0xFF, 0xFF}, 16}, {{0xFF, 0xFF}, 0}, {{}, 0}, {{0xFF, 0x00, 0xFF}, 16}, {{0x12}, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitReader(c.data).significant_bits(), c.bits) << c.data.size() << " bytes";
    }
}

} // namespace
} // namespace marvex
