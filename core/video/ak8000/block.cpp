#include "core/video/ak8000/block.hpp"

#include "core/video/ak8000/code_table.hpp"
#include "core/video/ak8000/transform.hpp"

#include <limits>

namespace marvex::ak8000 {
namespace {

// The block decoder is forced inline into the row loop so that the bit reader's window and the
// predictors live in registers for a whole macroblock row.

using detail::ColumnBlock;

constexpr unsigned kEndOfBlockBits = 2;
constexpr unsigned kEscapeBits = 6 + 4 + 10; // escape code, run, level

// Scan position n to the place of its coefficient in a ColumnBlock.
constexpr std::array<std::uint8_t, 16> kScanToColumn = [] {
    std::array<std::uint8_t, 16> places{};
    for (unsigned n = 0; n < 16; ++n) {
        places[n] = static_cast<std::uint8_t>(detail::column_index(kZigzag[n]));
    }
    return places;
}();

// No block takes more than 320 bits: 16 escapes of 20 bits (a regular code with its sign bit
// takes at most 14, an end-of-block 2). With that much data left, none of the end checks of a
// block can fail, and the unchecked loop reads exactly what the checked one would.
constexpr std::uint64_t kMaxBlockBits = 16 * kEscapeBits;

enum class EndChecks { Needed, NotNeeded };

// Reads one block's codes, calling set(scan position, value) for each coefficient, and returns
// in `coded` one bit per scan position that was set.
template <EndChecks Checks, class Set>
[[gnu::always_inline]] inline Result<void, PictureError> read_codes(BitReader& reader, unsigned& coded, Set&& set)
{
    constexpr bool kChecked = Checks == EndChecks::Needed;
    unsigned mask = 0;
    unsigned n = 0; // next scan position
    for (;;) {
        // The window holds at least 32 bits: enough for the longest field (a 20-bit escape).
        const std::uint64_t window = reader.peek64();
        const CodeEntry entry = kCodeTable[window >> (64 - kCodeWindowBits)];
        std::int32_t value;
        unsigned run;
        if (entry.level != 0) [[likely]] {
            const unsigned bits = entry.length + 1u; // code and sign bit
            if (kChecked && bits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            const bool negative = (window >> (64 - bits)) & 1;
            value = negative ? -entry.level : entry.level;
            run = entry.run;
            reader.skip_short(bits);
        } else if (entry.length == kEndOfBlockBits) {
            if (kChecked && kEndOfBlockBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            reader.skip_short(kEndOfBlockBits);
            break;
        } else if (entry.length == 0) [[unlikely]] {
            return fail(PictureError::InvalidCode);
        } else {
            if (kChecked && kEscapeBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            run = static_cast<unsigned>((window >> (64 - 10)) & 0xF);
            const auto raw = static_cast<std::int32_t>((window >> (64 - 20)) & 0x3FF);
            value = raw >= 512 ? raw - 1024 : raw; // 10-bit two's complement
            reader.skip_short(kEscapeBits);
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

template <class Set>
[[gnu::always_inline]] inline Result<void, PictureError> read_block_codes(BitReader& reader, unsigned& coded, Set&& set)
{
    if (reader.remaining() >= kMaxBlockBits) {
        return read_codes<EndChecks::NotNeeded>(reader, coded, set);
    }
    return read_codes<EndChecks::Needed>(reader, coded, set);
}

// Decodes one block into `plane` at (x, y). `block` is all zero on entry and is left all zero.
template <InstructionSet Isa, BlockKind Kind>
[[gnu::always_inline]] inline Result<void, PictureError> decode_block_inline(BitReader& reader, DcPredictors& predictors,
                                                                           const Quantisers& quantisers,
                                                                           ColumnBlock& block, Planes& planes, int x,
                                                                           int y)
{
    constexpr bool kChroma = Kind == BlockKind::Cb || Kind == BlockKind::Cr;
    const std::array<std::int32_t, 16>& arrival = kChroma ? quantisers.chroma_arrival : quantisers.luma_arrival;

    // Coefficients other than the DC are dequantised as they arrive: X[k] = coefficient x Q[k] x s,
    // at most 512 x 65,025 < 2^25 in size. The DC difference is kept as it is (its arrival factor
    // is 1) until the predictor is added.
    unsigned coded = 0;
    auto set = [&](unsigned n, std::int32_t value) { block.x[kScanToColumn[n]] = value * arrival[n]; };
    if (auto read = read_block_codes(reader, coded, set); !read) {
        return read;
    }

    std::int32_t& predictor = Kind == BlockKind::Cb ? predictors.cb
                                                    : (Kind == BlockKind::Cr ? predictors.cr : predictors.luma);
    // |DC| stays below 32 x 512 (a row has 31 macroblocks, escape levels are at least -512), so
    // 32 bits suffice, and so does DC x Q[0] x s < 16,384 x 65,025 < 2^31.
    const std::int32_t dc = block.x[0] + predictor;
    if constexpr (Kind == BlockKind::Y0 || kChroma) {
        predictor = dc; // Y1 to Y3 are predicted from Y0 and leave the predictor alone
    }
    const std::int32_t step0 = kChroma ? quantisers.chroma_step[0] : quantisers.luma_step[0];
    block.x[0] = dc * step0;

    std::int32_t* plane = Kind == BlockKind::Cb ? planes.cb.data()
                                                : (Kind == BlockKind::Cr ? planes.cr.data() : planes.luma.data());
    constexpr std::ptrdiff_t kStride = kChroma ? Planes::kChromaWidth : Planes::kLumaWidth;
    detail::transform_block<Isa>(block, coded, plane + static_cast<std::ptrdiff_t>(y) * kStride + x, kStride);
    block = ColumnBlock{};
    return {};
}

template <InstructionSet Isa>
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
        if (!(result = decode_block_inline<Isa, BlockKind::Y0>(local, predictors, quantisers, block, planes, x, y)) ||
            !(result = decode_block_inline<Isa, BlockKind::Y1>(local, predictors, quantisers, block, planes, x + 4,
                                                               y)) ||
            !(result = decode_block_inline<Isa, BlockKind::Y2>(local, predictors, quantisers, block, planes, x,
                                                               y + 4)) ||
            !(result = decode_block_inline<Isa, BlockKind::Y3>(local, predictors, quantisers, block, planes, x + 4,
                                                               y + 4)) ||
            !(result = decode_block_inline<Isa, BlockKind::Cb>(local, predictors, quantisers, block, planes, x / 2,
                                                               y / 2)) ||
            !(result = decode_block_inline<Isa, BlockKind::Cr>(local, predictors, quantisers, block, planes, x / 2,
                                                               y / 2))) {
            break;
        }
    }
    reader = local;
    return result;
}

Result<void, PictureError> decode_row_portable(BitReader& reader, int row, const Quantisers& quantisers,
                                               Planes& planes)
{
    return decode_row_body<InstructionSet::Portable>(reader, row, quantisers, planes);
}

#if MARVEX_VIDEO_AVX2
[[gnu::target("avx2")]] Result<void, PictureError> decode_row_avx2(BitReader& reader, int row,
                                                                   const Quantisers& quantisers, Planes& planes)
{
    return decode_row_body<InstructionSet::Avx2>(reader, row, quantisers, planes);
}
#endif

} // namespace

Quantisers make_quantisers(std::uint8_t scale, const std::array<std::uint8_t, 16>& luma,
                           const std::array<std::uint8_t, 16>& chroma)
{
    Quantisers q{scale, luma, chroma, {}, {}, {}, {}};
    for (std::size_t k = 0; k < 16; ++k) {
        q.luma_step[k] = std::int32_t{luma[k]} * scale; // at most 255 x 255
        q.chroma_step[k] = std::int32_t{chroma[k]} * scale;
    }
    for (std::size_t n = 0; n < 16; ++n) {
        q.luma_arrival[n] = n == 0 ? 1 : q.luma_step[kZigzag[n]];
        q.chroma_arrival[n] = n == 0 ? 1 : q.chroma_step[kZigzag[n]];
    }
    return q;
}

Result<void, PictureError> read_coefficients(BitReader& reader, CoefficientBlock& block, std::uint16_t& written)
{
    block.fill(0);
    unsigned coded = 0;
    std::uint16_t raster = 0;
    auto set = [&](unsigned n, std::int32_t value) {
        block[kZigzag[n]] = value;
        raster = static_cast<std::uint16_t>(raster | 1u << kZigzag[n]);
    };
    auto read = read_block_codes(reader, coded, set);
    written = raster;
    return read;
}

ScaledBlock dequantize(const CoefficientBlock& block, std::int32_t dc, const std::array<std::int64_t, 16>& step)
{
    ScaledBlock x;
    x[0] = std::int64_t{dc} * step[0];
    for (std::size_t k = 1; k < 16; ++k) {
        x[k] = std::int64_t{block[k]} * step[k];
    }
    return x;
}

SampleBlock inverse_transform(const ScaledBlock& scaled, InstructionSet isa)
{
    SampleBlock out;
    ColumnBlock block;
    unsigned coded = 0;
    bool narrow = true;
    for (unsigned n = 0; n < 16; ++n) {
        const std::int64_t value = scaled[kZigzag[n]];
        coded |= value != 0 ? 1u << n : 0u;
        narrow = narrow && value >= std::numeric_limits<std::int32_t>::min() &&
                 value <= std::numeric_limits<std::int32_t>::max();
        block.x[kScanToColumn[n]] = static_cast<std::int32_t>(value);
    }
    if (!narrow) {
        // Values no packet produces: the scalar transform straight from 64 bits.
        unsigned rows = 0;
        for (unsigned k = 0; k < 16; ++k) {
            rows |= scaled[k] != 0 ? 1u << (k / 4) : 0u;
        }
        detail::transform_general_portable(scaled.data(), rows, out.data(), 4);
    } else if (usable_instruction_set(isa) == InstructionSet::Avx2) {
        detail::transform_block<InstructionSet::Avx2>(block, coded, out.data(), 4);
    } else {
        detail::transform_block<InstructionSet::Portable>(block, coded, out.data(), 4);
    }
    return out;
}

SampleBlock inverse_transform(const ScaledBlock& scaled)
{
    return inverse_transform(scaled, best_instruction_set());
}

Result<void, PictureError> decode_block(BitReader& reader, BlockKind kind, DcPredictors& predictors,
                                        const Quantisers& quantisers, Planes& planes, int x, int y)
{
    ColumnBlock block;
    switch (kind) {
    case BlockKind::Y0:
        return decode_block_inline<InstructionSet::Portable, BlockKind::Y0>(reader, predictors, quantisers, block,
                                                                            planes, x, y);
    case BlockKind::Y1:
        return decode_block_inline<InstructionSet::Portable, BlockKind::Y1>(reader, predictors, quantisers, block,
                                                                            planes, x, y);
    case BlockKind::Y2:
        return decode_block_inline<InstructionSet::Portable, BlockKind::Y2>(reader, predictors, quantisers, block,
                                                                            planes, x, y);
    case BlockKind::Y3:
        return decode_block_inline<InstructionSet::Portable, BlockKind::Y3>(reader, predictors, quantisers, block,
                                                                            planes, x, y);
    case BlockKind::Cb:
        return decode_block_inline<InstructionSet::Portable, BlockKind::Cb>(reader, predictors, quantisers, block,
                                                                            planes, x, y);
    case BlockKind::Cr:
        break;
    }
    return decode_block_inline<InstructionSet::Portable, BlockKind::Cr>(reader, predictors, quantisers, block, planes,
                                                                        x, y);
}

Result<void, PictureError> decode_macroblock_row(BitReader& reader, int row, const Quantisers& quantisers,
                                                 Planes& planes, InstructionSet isa)
{
#if MARVEX_VIDEO_AVX2
    if (usable_instruction_set(isa) == InstructionSet::Avx2) {
        return decode_row_avx2(reader, row, quantisers, planes);
    }
#else
    (void)isa;
#endif
    return decode_row_portable(reader, row, quantisers, planes);
}

Result<void, PictureError> decode_macroblock_row(BitReader& reader, int row, const Quantisers& quantisers,
                                                 Planes& planes)
{
    return decode_macroblock_row(reader, row, quantisers, planes, best_instruction_set());
}

} // namespace marvex::ak8000
