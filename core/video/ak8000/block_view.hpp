#pragma once
#include "core/video/ak8000/block.hpp"

#include <cstdint>

namespace marvex::ak8000 {

// A test view of the row decoder, one stage or one block at a time; nothing in the player calls
// these. They run the row decoder's own inline code.
//
// Reads one block's coefficient codes into `block` (zeroed first). `written` receives one bit per
// raster index that a code set.
Result<void, PictureError> read_coefficients(BitReader& reader, CoefficientBlock& block, std::uint16_t& written);
// Decodes one block: coefficients, DC prediction, dequantisation, inverse transform, and its 16
// samples written at (x, y) of the block's plane.
Result<void, PictureError> decode_block(BitReader& reader, BlockKind kind, DcPredictors& predictors,
                                        const Quantisers& quantisers, Planes& planes, int x, int y);

} // namespace marvex::ak8000
