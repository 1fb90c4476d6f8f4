/*
 * Instantiates the shared inline row decoder and block transform with the portable general
 * transform, and builds the per-picture factors they multiply by. A separate path transforms one
 * already dequantised block through a chosen dispatch table, falling back to 64-bit scalar code
 * when a coefficient does not fit 32 bits.
 */
#include "core/video/ak8000/block.hpp"

#include "core/video/ak8000/block_decoder.hpp"
#include "core/video/video_dsp.hpp"

#include <limits>

namespace marvex::ak8000 {

using detail::ColumnBlock;

Result<void, PictureError> decode_row_portable(BitReader& reader, int row, const Quantisers& quantisers, Planes& planes)
{
    return detail::decode_row_body<detail::transform_general_portable>(reader, row, quantisers, planes);
}

void transform_portable(const ColumnBlock& block, unsigned coded, std::int32_t* out, std::ptrdiff_t stride)
{
    detail::transform_block<detail::transform_general_portable>(block, coded, out, stride);
}

Quantisers make_quantisers(std::uint8_t scale, const std::array<std::uint8_t, 16>& luma,
                           const std::array<std::uint8_t, 16>& chroma)
{
    Quantisers q{scale, luma, chroma, {}, {}, {}, {}};
    for (std::size_t k = 0; k < 16; ++k) {
        q.luma_step[k] = std::int32_t{luma[k]} * scale; // at most 255 x 255
        q.chroma_step[k] = std::int32_t{chroma[k]} * scale;
    }
    for (std::size_t n = 0; n < 16; ++n) {
        // Scan order, unlike the raster-order steps: position 3 is raster index 8, so its factor
        // is luma[8] x scale. The DC's real step is applied from luma_step[0], after prediction.
        q.luma_arrival[n] = n == 0 ? 1 : q.luma_step[kZigzag[n]];
        q.chroma_arrival[n] = n == 0 ? 1 : q.chroma_step[kZigzag[n]];
    }
    return q;
}

SampleBlock inverse_transform(const ScaledBlock& scaled, const VideoDsp& dsp)
{
    SampleBlock out;
    ColumnBlock block;
    unsigned coded = 0;
    bool narrow = true;
    for (unsigned n = 0; n < 16; ++n) {
        const std::int64_t value = scaled[kZigzag[n]];
        // Bits follow scan position, not raster index: a nonzero value at raster 8 sets bit 3.
        coded |= value != 0 ? 1u << n : 0u;
        narrow = narrow && value >= std::numeric_limits<std::int32_t>::min() &&
                 value <= std::numeric_limits<std::int32_t>::max();
        // This cast may lose high bits, but then narrow is false and the block goes unused.
        block.x[detail::kScanToColumn[n]] = static_cast<std::int32_t>(value);
    }
    if (!narrow) {
        // Values no packet produces: the scalar transform straight from 64 bits.
        unsigned rows = 0;
        for (unsigned k = 0; k < 16; ++k) {
            // One bit per raster row holding a nonzero value: index 9 sets bit 2.
            rows |= scaled[k] != 0 ? 1u << (k / 4) : 0u;
        }
        detail::transform_general_raster(scaled.data(), rows, out.data(), 4);
    } else {
        dsp.transform(block, coded, out.data(), 4);
    }
    return out;
}

SampleBlock inverse_transform(const ScaledBlock& scaled)
{
    return inverse_transform(scaled, video_dsp());
}

} // namespace marvex::ak8000
