// The helpers every format reader and writer shares: little-endian fields and ASCII text.
#include "core/common/ascii_text.hpp"
#include "core/common/byte_order.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace marvex {
namespace {

TEST(LittleEndian, LoadsAndStoresTheLowBytesFirst)
{
    // The last byte has its high bit set, so a load that sign-extends single bytes would spoil the
    // wider results. The four bytes from offset 4 are 05 06 07 88 and give 0x88070605.
    const std::array<std::uint8_t, 8> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
    EXPECT_EQ(load_le(bytes.data(), 1), 0x01u);
    EXPECT_EQ(load_le16(bytes.data()), 0x0201u);
    EXPECT_EQ(load_le32(bytes.data() + 4), 0x88070605u);
    EXPECT_EQ(load_le(bytes.data(), 8), 0x8807060504030201ull);
    EXPECT_EQ(load_le(bytes, 5, 3), 0x880706u);

    for (std::size_t width = 1; width <= 8; ++width) {
        SCOPED_TRACE(width);
        std::array<std::uint8_t, 9> out{};
        // The array is one byte longer than the widest field, so out[width] is a valid guard byte
        // even at width 8.
        out.fill(0xEE);
        store_le(out.data(), 0x8807060504030201ull, width);
        EXPECT_EQ(out[width], 0xEE) << "wrote past its width";
        // Shifting a 64-bit value by 64 is undefined, so width 8 has its own branch. At width 3
        // the mask is 0xFFFFFF and the value read back is 0x030201.
        const std::uint64_t mask = width == 8 ? ~0ull : (1ull << (8 * width)) - 1;
        EXPECT_EQ(load_le(out.data(), width), 0x8807060504030201ull & mask);

        // The vector starts with one byte to show that append_le adds at the end; the comparison
        // with store_le's bytes begins after it.
        std::vector<std::uint8_t> appended{0xAA};
        append_le(appended, 0x8807060504030201ull, width);
        ASSERT_EQ(appended.size(), width + 1);
        EXPECT_TRUE(std::equal(appended.begin() + 1, appended.end(), out.begin()));
    }
}

TEST(AsciiText, DecimalNumbersAreStrict)
{
    constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* text;
        std::uint64_t max;
        std::optional<std::uint64_t> value;
    };
    // The limit is inclusive: 255 passes and 256 fails. 18446744073709551616 is one above the
    // 64-bit maximum and would wrap to 0, so overflow has to be noticed before it happens.
    const Case cases[] = {
        {"0", 255, 0},
        {"+7", 255, 7},
        {"007", 255, 7},
        {"255", 255, 255},
        {"256", 255, std::nullopt},
        {"2560", 255, std::nullopt},
        {"", 255, std::nullopt},
        {"+", 255, std::nullopt},
        {"-1", 255, std::nullopt},
        {" 1", 255, std::nullopt},
        {"1 ", 255, std::nullopt},
        {"1a", 255, std::nullopt},
        {"++1", 255, std::nullopt},
        {"\xd9\xa1", 255, std::nullopt}, // an Arabic-Indic digit is not a digit here
        {"18446744073709551615", kMax64, kMax64},
        {"18446744073709551616", kMax64, std::nullopt},
        {"99999999999999999999999", kMax64, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_decimal(c.text, c.max), c.value);
    }
}

TEST(AsciiText, CaseChangesOnlyAsciiLetters)
{
    // The punctuation at the end holds the ASCII neighbours of A, Z, a and z, which catches a
    // letter range that is one too wide.
    EXPECT_EQ(ascii_lower("Dummy-\xC3\x84Z@[`{"), "dummy-\xC3\x84z@[`{");
    // Clearing bit 0x20 in every byte would turn 0xA4 into 0x84 and so change ä to Ä; bytes above
    // ASCII must pass through unchanged.
    EXPECT_EQ(ascii_upper("track 01 \xC3\xA4z@[`{"), "TRACK 01 \xC3\xA4Z@[`{");
    EXPECT_TRUE(equal_ignoring_ascii_case("OffScreen", "oFFSCREEN"));
    EXPECT_FALSE(equal_ignoring_ascii_case("dummy", "dummy2"));
    EXPECT_FALSE(equal_ignoring_ascii_case("\xC3\x84", "\xC3\xA4")); // Ä and ä differ beyond ASCII
}

} // namespace
} // namespace marvex
