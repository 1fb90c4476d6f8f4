#pragma once
// The macroblock row decoder that builds each block from its coefficients' basis images in double
// precision (AVX2 with FMA); the x86 initialiser puts it in the table where the processor has both.
#include "core/video/ak8000/block.hpp"
#include "core/video/x86/cpu.hpp"

#if MARVEX_VIDEO_AVX2
namespace marvex::ak8000::x86 {

// Whether double precision holds every sum the transform forms for blocks dequantised with these
// steps (raster order) exactly (see block_sums_avx2.cpp).
bool sums_are_exact(const std::array<std::int32_t, 16>& steps);

// The table's row decoder (VideoDsp::DecodeRow) for processors with AVX2 and FMA. Rows of pictures
// whose quantisers fail sums_are_exact go to decode_row_avx2, so every picture decodes exactly as
// with the other row decoders.
Result<void, PictureError> decode_row_sums_avx2(BitReader& reader, int row, const Quantisers& quantisers,
                                                Planes& planes);

} // namespace marvex::ak8000::x86
#endif
