#include "author/picture/code_table.hpp"

#include <cstdlib>

namespace marvex::author {

// Laid out like the decoder's listing: code bits, length, run, level.
const std::array<CoefficientCode, 63> kRegularCodes{{
    {0b11, 2, 0, 1},
    {0b101, 3, 0, 2},
    {0b1000, 4, 1, 1},
    {0b1001, 4, 0, 3},
    {0b00101, 5, 3, 1},
    {0b00110, 5, 2, 1},
    {0b00111, 5, 0, 4},
    {0b000100, 6, 4, 1},
    {0b000101, 6, 1, 2},
    {0b000110, 6, 0, 6},
    {0b000111, 6, 0, 5},
    {0b0000100, 7, 5, 1},
    {0b0000101, 7, 2, 2},
    {0b0000110, 7, 0, 8},
    {0b0000111, 7, 0, 7},
    {0b00000100, 8, 6, 1},
    {0b00000101, 8, 4, 2},
    {0b00000110, 8, 3, 2},
    {0b00000111, 8, 1, 4},
    {0b00100100, 8, 1, 3},
    {0b00100101, 8, 0, 11},
    {0b00100110, 8, 0, 10},
    {0b00100111, 8, 0, 9},
    {0b0000001000, 10, 3, 3},
    {0b0000001001, 10, 2, 4},
    {0b0000001010, 10, 2, 3},
    {0b0000001011, 10, 1, 5},
    {0b0000001100, 10, 0, 15},
    {0b0000001101, 10, 0, 14},
    {0b0000001110, 10, 0, 13},
    {0b0000001111, 10, 0, 12},
    {0b000000010000, 12, 9, 1},
    {0b000000010001, 12, 8, 1},
    {0b000000010010, 12, 7, 1},
    {0b000000010011, 12, 5, 3},
    {0b000000010100, 12, 5, 2},
    {0b000000010101, 12, 4, 5},
    {0b000000010110, 12, 4, 4},
    {0b000000010111, 12, 4, 3},
    {0b000000011000, 12, 3, 5},
    {0b000000011001, 12, 3, 4},
    {0b000000011010, 12, 2, 5},
    {0b000000011011, 12, 1, 6},
    {0b000000011100, 12, 0, 19},
    {0b000000011101, 12, 0, 18},
    {0b000000011110, 12, 0, 17},
    {0b000000011111, 12, 0, 16},
    {0b0000000010000, 13, 0, 25},
    {0b0000000010001, 13, 5, 4},
    {0b0000000010010, 13, 0, 24},
    {0b0000000010011, 13, 0, 23},
    {0b0000000010100, 13, 3, 8},
    {0b0000000010101, 13, 3, 7},
    {0b0000000010110, 13, 3, 6},
    {0b0000000010111, 13, 2, 8},
    {0b0000000011000, 13, 2, 7},
    {0b0000000011001, 13, 2, 6},
    {0b0000000011010, 13, 1, 9},
    {0b0000000011011, 13, 1, 8},
    {0b0000000011100, 13, 1, 7},
    {0b0000000011101, 13, 0, 22},
    {0b0000000011110, 13, 0, 21},
    {0b0000000011111, 13, 0, 20},
}};

namespace {

// Runs 0 to 9 and levels 1 to 25 cover every regular code; the grid holds an index + 1 into
// kRegularCodes, or 0 where the pair has no code.
constexpr int kMaxRun = 9;
constexpr int kMaxLevel = 25;

struct CodeGrid {
    std::array<std::array<std::uint8_t, kMaxLevel + 1>, kMaxRun + 1> index{};
};

CodeGrid build_grid()
{
    CodeGrid grid;
    for (std::size_t i = 0; i < kRegularCodes.size(); ++i) {
        grid.index[kRegularCodes[i].run][kRegularCodes[i].level] = static_cast<std::uint8_t>(i + 1);
    }
    return grid;
}

const CodeGrid& grid()
{
    static const CodeGrid g = build_grid();
    return g;
}

} // namespace

std::optional<CoefficientCode> find_regular_code(int run, int magnitude)
{
    if (run < 0 || run > kMaxRun || magnitude < 1 || magnitude > kMaxLevel) {
        return std::nullopt;
    }
    const std::uint8_t index = grid().index[run][magnitude];
    if (index == 0) {
        return std::nullopt;
    }
    return kRegularCodes[index - 1];
}

int coded_pair_bits(int run, int value)
{
    if (const auto code = find_regular_code(run, std::abs(value))) {
        return code->length + 1;
    }
    return kEscapeCode.length + kEscapeRunBits + kEscapeLevelBits;
}

} // namespace marvex::author
