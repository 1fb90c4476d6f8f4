// The block decoder one stage at a time, for tests: decode_picture runs the same inline code
// fused per macroblock row (see block_decoder.hpp).
#include "core/video/ak8000/block_view.hpp"

#include "core/video/ak8000/block_decoder.hpp"

namespace marvex::ak8000 {

// Reads or fully decodes a single block with the grouped code lookup. One function stops after the
// codes, leaving undequantised levels and the DC as a difference; the other goes on through the
// portable transform to samples. Neither keeps state, so the caller carries the reader and
// predictors between calls.
Result<void, PictureError> read_coefficients(BitReader& reader, CoefficientBlock& block, std::uint16_t& written)
{
    block.fill(0);
    unsigned coded = 0;
    auto set = [&](unsigned n, std::int32_t value) { block[kZigzag[n]] = value; };
    auto read = detail::read_block_codes<detail::CodeLookup::Grouped>(reader, coded, set);
    // `coded` has the scan positions that codes set (a group's extra zero stores are not in it).
    std::uint16_t raster = 0;
    for (unsigned n = 0; n < 16; ++n) {
        // Scan position 3, for example, moves to bit 8, as kZigzag[3] is 8.
        raster = static_cast<std::uint16_t>(raster | ((coded >> n) & 1u) << kZigzag[n]);
    }
    // On failure `coded` is still 0, so this is 0 although `block` may hold some levels.
    written = raster;
    return read;
}

// Y0 must come before Y1 to Y3, which add its DC: from predictor 10, a Y0 difference of 5 leaves
// 15, and a Y1 difference of -2 gives 13 and still leaves 15. A failed read changes neither
// predictors nor planes.
Result<void, PictureError> decode_block(BitReader& reader, BlockKind kind, DcPredictors& predictors,
                                        const Quantisers& quantisers, Planes& planes, int x, int y)
{
    detail::ColumnBlock block;
    // The kind is a template argument, so each runtime value needs its own instantiation.
    switch (kind) {
    case BlockKind::Y0:
        return detail::decode_block_inline<detail::transform_general_portable, detail::CodeLookup::Grouped,
                                           BlockKind::Y0>(reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Y1:
        return detail::decode_block_inline<detail::transform_general_portable, detail::CodeLookup::Grouped,
                                           BlockKind::Y1>(reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Y2:
        return detail::decode_block_inline<detail::transform_general_portable, detail::CodeLookup::Grouped,
                                           BlockKind::Y2>(reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Y3:
        return detail::decode_block_inline<detail::transform_general_portable, detail::CodeLookup::Grouped,
                                           BlockKind::Y3>(reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Cb:
        return detail::decode_block_inline<detail::transform_general_portable, detail::CodeLookup::Grouped,
                                           BlockKind::Cb>(reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Cr:
        break;
    }
    return detail::decode_block_inline<detail::transform_general_portable, detail::CodeLookup::Grouped, BlockKind::Cr>(
        reader, predictors, quantisers, block, planes, x, y);
}

} // namespace marvex::ak8000
