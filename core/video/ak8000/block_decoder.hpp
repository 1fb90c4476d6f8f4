#pragma once
// The block decoder's inner loop: reading one block's codes, DC prediction, dequantisation on
// arrival and the inverse transform, and a whole macroblock row of them. Everything here is
// forced inline into the row decoders (block.cpp for the portable one, and one per instruction set
// under x86/), each with its own general transform, so that each is compiled for its own
// instruction set and the bit reader's window and the predictors live in registers for a whole
// macroblock row.
#include "core/common/result.hpp"
#include "core/video/ak8000/block.hpp"
#include "core/video/ak8000/code_group_table.hpp"
#include "core/video/ak8000/code_table.hpp"
#include "core/video/ak8000/transform.hpp"

#include <array>
#include <cstdint>

namespace marvex::ak8000::detail {

inline constexpr unsigned kEscapeBits = kEscapeCodeBits + kEscapeRunBits + kEscapeLevelBits; // 20

// Scan position n to the place of its coefficient in a ColumnBlock.
inline constexpr std::array<std::uint8_t, 16> kScanToColumn = [] {
    std::array<std::uint8_t, 16> places{};
    for (unsigned n = 0; n < 16; ++n) {
        places[n] = static_cast<std::uint8_t>(column_index(kZigzag[n]));
    }
    return places;
}();

// No block takes more than 320 bits: 16 escapes of 20 bits (a regular code with its sign bit
// takes at most 14, an end-of-block 2). With that much data left, none of the end checks of a
// block can fail, and the unchecked loop reads exactly what the checked one would.
inline constexpr std::uint64_t kMaxBlockBits = 16 * kEscapeBits;

enum class EndChecks { Needed, NotNeeded };

// The run and level that follow an escape code at the top of `window` (the caller moves the reader
// past all 20 bits).
[[gnu::always_inline]] inline void read_escape(std::uint64_t window, unsigned& run, std::int32_t& value)
{
    constexpr unsigned kRunEnd = kEscapeCodeBits + kEscapeRunBits; // bits 6 to 9 of the window
    constexpr std::int32_t kSignBit = 1 << (kEscapeLevelBits - 1);
    run = static_cast<unsigned>((window >> (64 - kRunEnd)) & ((1u << kEscapeRunBits) - 1));
    const auto raw = static_cast<std::int32_t>((window >> (64 - kEscapeBits)) & ((1u << kEscapeLevelBits) - 1));
    value = (raw ^ kSignBit) - kSignBit; // 10-bit two's complement, without a branch
}

// How codes are looked up: one at a time, or in groups of up to three (or two) short codes first
// (code_group_table.hpp) with one code at a time for what the groups do not cover. All read exactly
// the same; the first is kept as the reference the grouped readings are checked against.
enum class CodeLookup { OneAtATime, Grouped, Pairs };

// Moves the reader past a code. The grouped readings run only where a block's codes and the
// reader's top-up margin lie inside the data (read_block_codes), so they top the window up after
// every code without testing whether it needs it: one unpredictable branch fewer per code.
template <CodeLookup Lookup> [[gnu::always_inline]] inline void step(BitReader& reader, unsigned bits)
{
    if constexpr (Lookup == CodeLookup::OneAtATime) {
        reader.skip_short(bits);
    } else {
        reader.skip_short_and_top_up(bits);
    }
}

// Reads one block's codes, calling set(scan position, value) for each coefficient, and returns
// in `coded` one bit per scan position that was set. A group may also call set(position, 0) for a
// position after its codes, which no code has set yet.
template <EndChecks Checks, CodeLookup Lookup, class Set>
[[gnu::always_inline]] inline Result<void, PictureError> read_codes(BitReader& reader, unsigned& coded, Set&& set)
{
    constexpr bool kChecked = Checks == EndChecks::Needed;
    // Groups read up to 11 bits without testing the end: only where no block can cross it.
    static_assert(Lookup == CodeLookup::OneAtATime || !kChecked, "groups take no end checks");
    unsigned mask = 0;
    unsigned n = 0; // next scan position
    for (;;) {
        // The window holds at least 32 bits: enough for the longest field (a 20-bit escape).
        const std::uint64_t window = reader.peek64();
        if constexpr (Lookup != CodeLookup::OneAtATime) {
            constexpr bool kPairs = Lookup == CodeLookup::Pairs;
            const GroupEntry group = (kPairs ? kPairTable : kGroupTable)[window >> (64 - kGroupWindowBits)];
            const unsigned advance = group_advance(group);
            if (n + advance <= 15) [[likely]] {
                for (unsigned c = 0; c < (kPairs ? kPairCodes : kGroupCodes); ++c) {
                    set(n + group_place(group, c), group_level(group, c));
                }
                mask |= group_mask(group) << n;
                n += advance;
                step<Lookup>(reader, group_bits(group));
                if (group_ends_block(group)) {
                    break;
                }
                continue;
            }
        }
        std::int32_t value;
        unsigned run;
        const CodeEntry entry = kCodeTable[window >> (64 - kCodeWindowBits)];
        if (entry.level != 0) [[likely]] {
            const unsigned bits = entry.length + 1u; // code and sign bit
            if (kChecked && bits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            const bool negative = (window >> (64 - bits)) & 1;
            value = negative ? -entry.level : entry.level;
            run = entry.run;
            step<Lookup>(reader, bits);
        } else if (entry.length == kEndOfBlockBits) {
            if (kChecked && kEndOfBlockBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            step<Lookup>(reader, kEndOfBlockBits);
            break;
        } else if (entry.length == 0) [[unlikely]] {
            return fail(PictureError::InvalidCode);
        } else {
            if (kChecked && kEscapeBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            read_escape(window, run, value);
            step<Lookup>(reader, kEscapeBits);
        }
        n += run;
        if (n >= 15) {
            if (n > 15) {
                return fail(PictureError::RunPastBlockEnd);
            }
            set(15u, value); // the sixteenth coefficient ends the block
            mask |= 1u << 15;
            break;
        }
        set(n, value);
        mask |= 1u << n;
        ++n;
    }
    coded = mask;
    return {};
}

template <CodeLookup Lookup, class Set>
[[gnu::always_inline]] inline Result<void, PictureError> read_block_codes(BitReader& reader, unsigned& coded, Set&& set)
{
    constexpr std::uint64_t kUnchecked =
        kMaxBlockBits + (Lookup == CodeLookup::OneAtATime ? 0 : BitReader::kTopUpMarginBits);
    if (reader.remaining() >= kUnchecked) [[likely]] {
        return read_codes<EndChecks::NotNeeded, Lookup>(reader, coded, set);
    }
    return read_codes<EndChecks::Needed, CodeLookup::OneAtATime>(reader, coded, set);
}

// Decodes one block into `plane` at (x, y). `block` is all zero on entry and is left all zero.
template <GeneralTransform General, CodeLookup Lookup, BlockKind Kind>
[[gnu::always_inline]] inline Result<void, PictureError>
decode_block_inline(BitReader& reader, DcPredictors& predictors, const Quantisers& quantisers, ColumnBlock& block,
                    Planes& planes, int x, int y)
{
    constexpr bool kChroma = Kind == BlockKind::Cb || Kind == BlockKind::Cr;
    const std::array<std::int32_t, 16>& arrival = kChroma ? quantisers.chroma_arrival : quantisers.luma_arrival;

    // Coefficients other than the DC are dequantised as they arrive: X[k] = coefficient x Q[k] x s,
    // at most 512 x 65,025 < 2^25 in size. The DC difference is kept as it is (its arrival factor
    // is 1) until the predictor is added.
    unsigned coded = 0;
    auto set = [&](unsigned n, std::int32_t value) { block.x[kScanToColumn[n]] = value * arrival[n]; };
    if (auto read = read_block_codes<Lookup>(reader, coded, set); !read) {
        return read;
    }

    std::int32_t& predictor =
        Kind == BlockKind::Cb ? predictors.cb : (Kind == BlockKind::Cr ? predictors.cr : predictors.luma);
    // |DC| stays below 32 x 512 (a row has 31 macroblocks, escape levels are at least -512), so
    // 32 bits suffice, and so does DC x Q[0] x s < 16,384 x 65,025 < 2^31.
    const std::int32_t dc = block.x[0] + predictor;
    if constexpr (Kind == BlockKind::Y0 || kChroma) {
        predictor = dc; // Y1 to Y3 are predicted from Y0 and leave the predictor alone
    }
    const std::int32_t step0 = kChroma ? quantisers.chroma_step[0] : quantisers.luma_step[0];
    block.x[0] = dc * step0;

    std::int32_t* plane =
        Kind == BlockKind::Cb ? planes.cb.data() : (Kind == BlockKind::Cr ? planes.cr.data() : planes.luma.data());
    constexpr std::ptrdiff_t kStride = kChroma ? Planes::kChromaWidth : Planes::kLumaWidth;
    transform_block<General>(block, coded, plane + static_cast<std::ptrdiff_t>(y) * kStride + x, kStride);
    block = ColumnBlock{};
    return {};
}

template <GeneralTransform General, CodeLookup Lookup = CodeLookup::Grouped>
[[gnu::always_inline]] inline Result<void, PictureError> decode_row_body(BitReader& reader, int row,
                                                                         const Quantisers& quantisers, Planes& planes)
{
    // A local copy of the reader lets the compiler keep its window in registers for the row.
    BitReader local = reader;
    DcPredictors predictors; // all three start from 0 at every row marker
    ColumnBlock block;
    Result<void, PictureError> result;
    const int y = 8 * row;
    for (int column = 0; column < kMacroblockColumns; ++column) {
        // The six blocks in stream order, each at its top-left sample in its own plane.
        const int x = 8 * column;
        if (!(result = decode_block_inline<General, Lookup, BlockKind::Y0>(local, predictors, quantisers, block, planes,
                                                                           x, y)) ||
            !(result = decode_block_inline<General, Lookup, BlockKind::Y1>(local, predictors, quantisers, block, planes,
                                                                           x + 4, y)) ||
            !(result = decode_block_inline<General, Lookup, BlockKind::Y2>(local, predictors, quantisers, block, planes,
                                                                           x, y + 4)) ||
            !(result = decode_block_inline<General, Lookup, BlockKind::Y3>(local, predictors, quantisers, block, planes,
                                                                           x + 4, y + 4)) ||
            !(result = decode_block_inline<General, Lookup, BlockKind::Cb>(local, predictors, quantisers, block, planes,
                                                                           x / 2, y / 2)) ||
            !(result = decode_block_inline<General, Lookup, BlockKind::Cr>(local, predictors, quantisers, block, planes,
                                                                           x / 2, y / 2))) {
            break;
        }
    }
    reader = local;
    return result;
}

} // namespace marvex::ak8000::detail
