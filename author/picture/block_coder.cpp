#include "author/picture/block_coder.hpp"

#include "author/picture/code_table.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace marvex::author {
namespace {

// Fraction added before truncating an AC magnitude: below one half, values just over a level's
// midpoint fall to the smaller level.
constexpr double kAcRounding = 0.38;
// Below this fraction of its step a coefficient's magnitude plus kAcRounding stays under 1, with a
// margin far above rounding error: its level is 0.
constexpr double kSurelyZero = 0.6;

// The nearest integer, halves away from zero (std::lround without the library call): the
// fraction left after truncation is exact.
std::int32_t round_half_away(double x)
{
    auto whole = static_cast<std::int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5) {
        ++whole;
    } else if (fraction <= -0.5) {
        --whole;
    }
    return static_cast<std::int32_t>(whole);
}

// Calls `emit(run, value)` for each nonzero coefficient in scan order; returns whether the block
// ends on scan position 15 (no end-of-block code then).
template <class Emit> bool for_each_pair(const LevelBlock& coded, Emit&& emit)
{
    int run = 0;
    bool ends_on_last = false;
    for (int n = 0; n < 16; ++n) {
        const std::int32_t value = coded[kZigzag[n]];
        if (value == 0) {
            ++run;
            continue;
        }
        emit(run, value);
        run = 0;
        ends_on_last = n == 15;
    }
    return ends_on_last;
}

// coded_pair_bits for every run in a block and every magnitude a level can have.
using PairBits = std::array<std::array<std::uint8_t, -kMinCodedLevel + 1>, 16>;

PairBits build_pair_bits()
{
    PairBits table{};
    for (int run = 0; run < 16; ++run) {
        for (int magnitude = 1; magnitude <= -kMinCodedLevel; ++magnitude) {
            table[static_cast<std::size_t>(run)][static_cast<std::size_t>(magnitude)] =
                static_cast<std::uint8_t>(coded_pair_bits(run, magnitude));
        }
    }
    return table;
}

} // namespace

LevelBlock quantise_block(const Block& coefficients, const std::array<std::uint8_t, 16>& matrix, int scale)
{
    LevelBlock levels{};
    levels[0] = round_half_away(coefficients[0] / (static_cast<double>(matrix[0]) * scale));
    for (int k = 1; k < 16; ++k) {
        const double step = static_cast<double>(matrix[k]) * scale;
        if (std::fabs(coefficients[k]) < kSurelyZero * step) {
            continue; // most coefficients of a picture at a byte budget: no division needed
        }
        const double ratio = coefficients[k] / step;
        // Truncating a non-negative value is its floor; 512 is the largest magnitude kept.
        const auto level = static_cast<std::int32_t>(std::min(std::fabs(ratio) + kAcRounding, 512.0));
        levels[k] = std::clamp(ratio < 0 ? -level : level, kMinCodedLevel, kMaxCodedLevel);
    }
    return levels;
}

int block_bits(const LevelBlock& coded)
{
    // Sizing is the rate control's inner loop: every pair's bits come from a table built once.
    static const PairBits pair_bits = build_pair_bits();
    int bits = 0;
    const bool ends_on_last = for_each_pair(coded, [&](int run, std::int32_t value) {
        bits += pair_bits[static_cast<std::size_t>(run)][static_cast<std::size_t>(std::abs(value))];
    });
    return ends_on_last ? bits : bits + kEndOfBlockCode.length;
}

void write_block(BitWriter& writer, const LevelBlock& coded)
{
    const bool ends_on_last = for_each_pair(coded, [&](int run, std::int32_t value) {
        if (const auto code = find_regular_code(run, std::abs(value))) {
            writer.put(code->bits, code->length);
            writer.put(value < 0 ? 1u : 0u, 1);
            return;
        }
        writer.put(kEscapeCode.bits, kEscapeCode.length);
        writer.put(static_cast<std::uint32_t>(run), kEscapeRunBits);
        writer.put(static_cast<std::uint32_t>(value) & 0x3FFu, kEscapeLevelBits); // 10-bit two's complement
    });
    if (!ends_on_last) {
        writer.put(kEndOfBlockCode.bits, kEndOfBlockCode.length);
    }
}

} // namespace marvex::author
