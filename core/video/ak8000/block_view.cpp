// The block decoder one stage at a time, for tests: decode_picture runs the same inline code
// fused per macroblock row (see block_decoder.hpp).
#include "core/video/ak8000/block_view.hpp"

#include "core/video/ak8000/block_decoder.hpp"

namespace marvex::ak8000 {

// How the codes are parsed is left to `detail::read_block_codes`; the lambda only decides where
// each value lands.
Result<void, PictureError> read_coefficients(BitReader& reader, CoefficientBlock& block, std::uint16_t& written)
{
    // `set` touches only the positions it is called for, so this clear gives the others their
    // zeros and removes what an earlier block left.
    block.fill(0);
    unsigned coded = 0;
    std::uint16_t raster = 0;
    auto set = [&](unsigned n, std::int32_t value) {
        block[kZigzag[n]] = value;
        // Bits follow raster order, not scan order: scan position 2 is raster 4, so it fills
        // `block[4]` and sets bit 0x0010.
        raster = static_cast<std::uint16_t>(raster | 1u << kZigzag[n]);
    };
    auto read = detail::read_block_codes(reader, coded, set);
    // Assigned before the result is returned, so after a failed read it still shows which
    // positions were set up to then.
    written = raster;
    return read;
}

// The block kind is a template argument of the inline decoder, so the switch turns the runtime
// value into one of six instantiations. All use the portable transform, whatever table
// `video_dsp()` selects.
Result<void, PictureError> decode_block(BitReader& reader, BlockKind kind, DcPredictors& predictors,
                                        const Quantisers& quantisers, Planes& planes, int x, int y)
{
    detail::ColumnBlock block;
    switch (kind) {
    case BlockKind::Y0:
        return detail::decode_block_inline<detail::transform_general_portable, BlockKind::Y0>(
            reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Y1:
        return detail::decode_block_inline<detail::transform_general_portable, BlockKind::Y1>(
            reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Y2:
        return detail::decode_block_inline<detail::transform_general_portable, BlockKind::Y2>(
            reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Y3:
        return detail::decode_block_inline<detail::transform_general_portable, BlockKind::Y3>(
            reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Cb:
        return detail::decode_block_inline<detail::transform_general_portable, BlockKind::Cb>(
            reader, predictors, quantisers, block, planes, x, y);
    case BlockKind::Cr:
        // Cr leaves the switch for the final return, which gives every path a result.
        break;
    }
    return detail::decode_block_inline<detail::transform_general_portable, BlockKind::Cr>(
        reader, predictors, quantisers, block, planes, x, y);
}

} // namespace marvex::ak8000
