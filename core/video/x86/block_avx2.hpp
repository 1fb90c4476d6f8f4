#pragma once
// The macroblock row decoder compiled for AVX2; the x86 initialiser puts it in the table.
#include "core/video/ak8000/block.hpp"
#include "core/video/x86/cpu.hpp"

#if MARVEX_VIDEO_AVX2
namespace marvex::ak8000::x86 {

// The table's row decoder (VideoDsp::DecodeRow) with the AVX2 inverse transform; call only where
// the processor has AVX2.
Result<void, PictureError> decode_row_avx2(BitReader& reader, int row, const Quantisers& quantisers, Planes& planes);

} // namespace marvex::ak8000::x86
#endif
