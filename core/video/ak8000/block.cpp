#include "core/video/ak8000/block.hpp"

#include "core/video/ak8000/block_decoder.hpp"
#include "core/video/x86/block_avx2.hpp"

#include <limits>

namespace marvex::ak8000 {
namespace {

using detail::ColumnBlock;

Result<void, PictureError> decode_row_portable(BitReader& reader, int row, const Quantisers& quantisers,
                                               Planes& planes)
{
    return detail::decode_row_body<InstructionSet::Portable>(reader, row, quantisers, planes);
}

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
        block.x[detail::kScanToColumn[n]] = static_cast<std::int32_t>(value);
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

Result<void, PictureError> decode_macroblock_row(BitReader& reader, int row, const Quantisers& quantisers,
                                                 Planes& planes, InstructionSet isa)
{
#if MARVEX_VIDEO_AVX2
    if (usable_instruction_set(isa) == InstructionSet::Avx2) {
        return x86::decode_row_avx2(reader, row, quantisers, planes);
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
