#pragma once
// The macroblock row decoder compiled for AVX2; block.cpp chooses it at run time.
#include "core/video/ak8000/block.hpp"

#if MARVEX_VIDEO_AVX2
namespace marvex::ak8000::x86 {

// decode_macroblock_row with the AVX2 inverse transform; call only where the processor has AVX2.
Result<void, PictureError> decode_row_avx2(BitReader& reader, int row, const Quantisers& quantisers, Planes& planes);

} // namespace marvex::ak8000::x86
#endif
