#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace marvex::ak8000 {

enum class CodeKind : std::uint8_t {
    Regular,    // run and level, followed by one sign bit
    EndOfBlock, // the block's coefficients are complete
    Escape,     // a 4-bit run and a 10-bit two's-complement level follow, no sign bit
};

// One row of the coefficient code listing.
struct CodeRow {
    std::string_view bits; // the code, most significant bit first
    std::uint8_t length;
    CodeKind kind;
    std::uint8_t run;
    std::uint8_t level;
};

using Kind = CodeKind;

// What follows an escape code: the run, then the level in two's complement.
inline constexpr unsigned kEscapeRunBits = 4;
inline constexpr unsigned kEscapeLevelBits = 10;
inline constexpr int kMinEscapeLevel = -512;
inline constexpr int kMaxEscapeLevel = 511;

// The 65 coefficient codes, laid out like their listing.
inline constexpr std::array<CodeRow, 65> kCodeRows{{
    {"01", 2, Kind::EndOfBlock, 0, 0},
    {"11", 2, Kind::Regular, 0, 1},
    {"101", 3, Kind::Regular, 0, 2},
    {"1000", 4, Kind::Regular, 1, 1},
    {"1001", 4, Kind::Regular, 0, 3},
    {"00101", 5, Kind::Regular, 3, 1},
    {"00110", 5, Kind::Regular, 2, 1},
    {"00111", 5, Kind::Regular, 0, 4},
    {"000100", 6, Kind::Regular, 4, 1},
    {"000101", 6, Kind::Regular, 1, 2},
    {"000110", 6, Kind::Regular, 0, 6},
    {"000111", 6, Kind::Regular, 0, 5},
    {"001000", 6, Kind::Escape, 0, 0},
    {"0000100", 7, Kind::Regular, 5, 1},
    {"0000101", 7, Kind::Regular, 2, 2},
    {"0000110", 7, Kind::Regular, 0, 8},
    {"0000111", 7, Kind::Regular, 0, 7},
    {"00000100", 8, Kind::Regular, 6, 1},
    {"00000101", 8, Kind::Regular, 4, 2},
    {"00000110", 8, Kind::Regular, 3, 2},
    {"00000111", 8, Kind::Regular, 1, 4},
    {"00100100", 8, Kind::Regular, 1, 3},
    {"00100101", 8, Kind::Regular, 0, 11},
    {"00100110", 8, Kind::Regular, 0, 10},
    {"00100111", 8, Kind::Regular, 0, 9},
    {"0000001000", 10, Kind::Regular, 3, 3},
    {"0000001001", 10, Kind::Regular, 2, 4},
    {"0000001010", 10, Kind::Regular, 2, 3},
    {"0000001011", 10, Kind::Regular, 1, 5},
    {"0000001100", 10, Kind::Regular, 0, 15},
    {"0000001101", 10, Kind::Regular, 0, 14},
    {"0000001110", 10, Kind::Regular, 0, 13},
    {"0000001111", 10, Kind::Regular, 0, 12},
    {"000000010000", 12, Kind::Regular, 9, 1},
    {"000000010001", 12, Kind::Regular, 8, 1},
    {"000000010010", 12, Kind::Regular, 7, 1},
    {"000000010011", 12, Kind::Regular, 5, 3},
    {"000000010100", 12, Kind::Regular, 5, 2},
    {"000000010101", 12, Kind::Regular, 4, 5},
    {"000000010110", 12, Kind::Regular, 4, 4},
    {"000000010111", 12, Kind::Regular, 4, 3},
    {"000000011000", 12, Kind::Regular, 3, 5},
    {"000000011001", 12, Kind::Regular, 3, 4},
    {"000000011010", 12, Kind::Regular, 2, 5},
    {"000000011011", 12, Kind::Regular, 1, 6},
    {"000000011100", 12, Kind::Regular, 0, 19},
    {"000000011101", 12, Kind::Regular, 0, 18},
    {"000000011110", 12, Kind::Regular, 0, 17},
    {"000000011111", 12, Kind::Regular, 0, 16},
    {"0000000010000", 13, Kind::Regular, 0, 25},
    {"0000000010001", 13, Kind::Regular, 5, 4},
    {"0000000010010", 13, Kind::Regular, 0, 24},
    {"0000000010011", 13, Kind::Regular, 0, 23},
    {"0000000010100", 13, Kind::Regular, 3, 8},
    {"0000000010101", 13, Kind::Regular, 3, 7},
    {"0000000010110", 13, Kind::Regular, 3, 6},
    {"0000000010111", 13, Kind::Regular, 2, 8},
    {"0000000011000", 13, Kind::Regular, 2, 7},
    {"0000000011001", 13, Kind::Regular, 2, 6},
    {"0000000011010", 13, Kind::Regular, 1, 9},
    {"0000000011011", 13, Kind::Regular, 1, 8},
    {"0000000011100", 13, Kind::Regular, 1, 7},
    {"0000000011101", 13, Kind::Regular, 0, 22},
    {"0000000011110", 13, Kind::Regular, 0, 21},
    {"0000000011111", 13, Kind::Regular, 0, 20},
}};

// A code's bits as a number (its last bit the least significant).
constexpr std::uint32_t code_value(std::string_view bits)
{
    std::uint32_t value = 0;
    for (char c : bits) {
        value = (value << 1) | (c == '1' ? 1u : 0u);
    }
    return value;
}

// The row of the one code of a kind that is not Regular.
constexpr const CodeRow& row_of(CodeKind kind)
{
    for (const CodeRow& row : kCodeRows) {
        if (row.kind == kind) {
            return row;
        }
    }
    return kCodeRows[0];
}
inline constexpr unsigned kEndOfBlockBits = row_of(CodeKind::EndOfBlock).length; // 2
inline constexpr unsigned kEscapeCodeBits = row_of(CodeKind::Escape).length;     // 6

// One entry of the lookup by 13-bit window. Length 0 marks an invalid window (nine leading zeros).
// The end-of-block entry has length 2 and level 0, the escape entry length 6 and level 0; every
// regular code has a level of at least 1.
struct CodeEntry {
    std::uint8_t length;
    std::uint8_t run;
    std::int16_t level;
};

inline constexpr unsigned kCodeWindowBits = 13;
inline constexpr std::size_t kCodeTableSize = std::size_t{1} << kCodeWindowBits; // 8,192

namespace detail {

constexpr std::array<CodeEntry, kCodeTableSize> build_code_table()
{
    std::array<CodeEntry, kCodeTableSize> table{};
    for (const CodeRow& row : kCodeRows) {
        // Every index whose top `length` bits equal the code carries the code's entry.
        const unsigned free_bits = kCodeWindowBits - row.length;
        const std::uint32_t first = code_value(row.bits) << free_bits;
        const std::uint32_t count = std::uint32_t{1} << free_bits;
        const auto level = static_cast<std::int16_t>(row.kind == CodeKind::Regular ? row.level : 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            table[first + i] = CodeEntry{row.length, row.run, level};
        }
    }
    return table;
}

constexpr bool rows_are_consistent()
{
    for (const CodeRow& row : kCodeRows) {
        if (row.bits.size() != row.length || row.length > kCodeWindowBits) {
            return false;
        }
        for (char c : row.bits) {
            if (c != '0' && c != '1') {
                return false;
            }
        }
    }
    return true;
}

} // namespace detail

static_assert(detail::rows_are_consistent(), "each code's length column must match its bits");

// The lookup built once, at compile time, from the listing above.
inline constexpr std::array<CodeEntry, kCodeTableSize> kCodeTable = detail::build_code_table();

} // namespace marvex::ak8000
