#include "core/video/ak8000/code_table.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace marvex::ak8000 {
namespace {

std::uint32_t value_of(std::string_view bits)
{
    std::uint32_t value = 0;
    for (char c : bits) {
        value = value * 2 + (c == '1');
    }
    return value;
}

TEST(CodeTable, EveryWindowBeginningWithACodeDecodesToItsRow)
{
    std::vector<int> claims(kCodeTableSize, 0);
    for (const CodeRow& row : kCodeRows) {
        ASSERT_EQ(row.bits.size(), row.length) << row.bits;
        const unsigned free_bits = kCodeWindowBits - row.length;
        const std::uint32_t first = value_of(row.bits) << free_bits;
        for (std::uint32_t i = 0; i < (1u << free_bits); ++i) {
            const CodeEntry& entry = kCodeTable[first + i];
            ++claims[first + i];
            EXPECT_EQ(entry.length, row.length) << row.bits;
            if (row.kind == CodeKind::Regular) {
                EXPECT_EQ(entry.run, row.run) << row.bits;
                EXPECT_EQ(entry.level, row.level) << row.bits;
                EXPECT_GE(entry.level, 1) << row.bits;
            } else {
                EXPECT_EQ(entry.level, 0) << row.bits;
            }
        }
    }
    // The codes form a prefix code: no window starts with two different codes, and every window
    // that does not start with nine zeros starts with one.
    for (std::uint32_t index = 0; index < kCodeTableSize; ++index) {
        const bool nine_zeros = (index >> 4) == 0;
        EXPECT_EQ(claims[index], nine_zeros ? 0 : 1) << "window " << index;
    }
}

TEST(CodeTable, EveryNineZeroPrefixIsInvalid)
{
    for (std::uint32_t index = 0; index < 16; ++index) {
        EXPECT_EQ(kCodeTable[index].length, 0) << "window " << index;
    }
    EXPECT_NE(kCodeTable[16].length, 0); // 0000000010000 is the code for level 25
}

} // namespace
} // namespace marvex::ak8000
