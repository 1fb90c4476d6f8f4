#pragma once
#include "author/picture/bit_writer.hpp"
#include "author/picture/picture_types.hpp"
#include "core/video/ak8000/block.hpp"

namespace marvex::author {

using ak8000::kZigzag; // scan position n (0 to 15) to raster index

// Quantises transform coefficients with the steps matrix[k] * scale. The DC (index 0) is rounded
// to the nearest level and left unclamped (it is coded as a difference later); the others are
// rounded with a dead zone, which saves bits on small values at little cost in error, and clamped
// to the range an escape can carry.
LevelBlock quantise_block(const Block& coefficients, const std::array<std::uint8_t, 16>& matrix, int scale);

// Bits that `coded` takes in the stream (coefficient 0 is the DC difference), end of block included.
int block_bits(const LevelBlock& coded);

// Writes `coded` as run/level codes in zigzag order, with an end-of-block code unless the last
// coefficient (scan position 15) is nonzero.
void write_block(BitWriter& writer, const LevelBlock& coded);

} // namespace marvex::author
