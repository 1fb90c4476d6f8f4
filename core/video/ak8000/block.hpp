#pragma once
#include "core/common/result.hpp"
#include "core/video/ak8000/column_block.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/structure/bit_reader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace marvex::ak8000 {

// The six blocks of a macroblock, in stream order.
enum class BlockKind : std::uint8_t { Y0, Y1, Y2, Y3, Cb, Cr };

// Scan position n (0 to 15) to raster index 4 x row + column of the 4 x 4 block.
inline constexpr std::array<std::uint8_t, 16> kZigzag{0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// Sixteen coefficients in raster order (row = vertical frequency).
using CoefficientBlock = std::array<std::int32_t, 16>;
// Dequantised coefficients, raster order.
using ScaledBlock = std::array<std::int64_t, 16>;
// Sixteen output samples, raster order.
using SampleBlock = std::array<std::int32_t, 16>;

// Quantisation of one picture: the header's scale and matrices, and their products Q[k] x s
// (at most 255 x 255 = 65,025, so 32 bits hold them) ready for dequantisation.
struct Quantisers {
    std::uint8_t scale = 1;
    std::array<std::uint8_t, 16> luma{};
    std::array<std::uint8_t, 16> chroma{};
    std::array<std::int32_t, 16> luma_step{};   // raster order
    std::array<std::int32_t, 16> chroma_step{}; // raster order
    // The same by scan position n (Q[zigzag[n]] x s) with entry 0 set to 1: the factor a
    // coefficient gets when it is read, before the DC difference has its predictor.
    std::array<std::int32_t, 16> luma_arrival{};
    std::array<std::int32_t, 16> chroma_arrival{};
};

Quantisers make_quantisers(std::uint8_t scale, const std::array<std::uint8_t, 16>& luma,
                           const std::array<std::uint8_t, 16>& chroma);

// The DC predictors of one macroblock row; all return to 0 at every row marker.
struct DcPredictors {
    std::int32_t luma = 0;
    std::int32_t cb = 0;
    std::int32_t cr = 0;
};

// The portable entries of the picture path's table (see video_dsp.hpp): the row decoder, which is
// how decode_picture decodes (each block's codes, DC prediction, dequantisation and inverse
// transform fused in one inline loop), and the inverse transform of one block as it does it.
Result<void, PictureError> decode_row_portable(BitReader& reader, int row, const Quantisers& quantisers,
                                               Planes& planes);
void transform_portable(const detail::ColumnBlock& block, unsigned coded, std::int32_t* out, std::ptrdiff_t stride);

// The separable 4 x 4 inverse transform with the single rounding (sum + 2^33) >> 34 of one block
// of dequantised coefficients, with the table in use or the one given: the samples the row decoder
// writes. The disc author reconstructs its pictures with it.
SampleBlock inverse_transform(const ScaledBlock& scaled);
SampleBlock inverse_transform(const ScaledBlock& scaled, const VideoDsp& dsp);

} // namespace marvex::ak8000
