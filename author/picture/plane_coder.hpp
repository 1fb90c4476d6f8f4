#pragma once
#include "author/picture/picture_types.hpp"

#include <cstdint>
#include <vector>

namespace marvex::author {

// The picture's blocks fall in two groups that are coded independently: luma (Y0 to Y3 of every
// macroblock) and chroma (Cb and Cr). Each group has its own DC predictors and its own quantiser
// step, so a packet's size is the fixed framing plus the bits of each group, and each group can be
// quantised, sized and reconstructed on its own while the encoder searches for its steps.
enum class PlaneGroup { Luma, Chroma };

inline constexpr int kLumaBlocksPerMacroblock = 4;
inline constexpr int kChromaBlocksPerMacroblock = 2;
inline constexpr int kBlocksPerMacroblock = kLumaBlocksPerMacroblock + kChromaBlocksPerMacroblock;

// The group's blocks in a picture: 3,348 luma, 1,674 chroma.
int group_block_count(PlaneGroup group);

// Header, the row markers and the end code: the bits of a packet besides its blocks.
std::uint64_t framing_bits();

// One group quantised with a flat step (the matrix entry times the scale), its blocks in stream
// order.
struct CodedGroup {
    std::vector<LevelBlock> coded; // coefficient 0 holds the DC difference
    std::vector<std::int32_t> dc;  // the DC value the decoder arrives at
    std::uint64_t bits = 0;        // the group's blocks in the stream
};

// Transform coefficients of the group's blocks in stream order.
std::vector<Block> transform_group(const SourcePlanes& planes, PlaneGroup group);
// The same into `blocks`, reusing its storage.
void transform_group(const SourcePlanes& planes, PlaneGroup group, std::vector<Block>& blocks);

// Quantises and sizes the group's blocks with steps matrix[k] x scale.
CodedGroup code_group(const std::vector<Block>& blocks, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix,
                      int scale);
// The same into `out`, reusing its storage.
void code_group(const std::vector<Block>& blocks, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix,
                int scale, CodedGroup& out);

// The bits code_group's result would have, without keeping the levels.
std::uint64_t group_bits(const std::vector<Block>& blocks, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix,
                         int scale);

// Writes the group's planes into `planes` exactly as a player decodes them, with the player's own
// inverse transform.
void reconstruct_group(const CodedGroup& coded, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix, int scale,
                       DecodedPlanes& planes);

// The packet: header with `q`, 27 coded rows, end code, zero padding to a byte.
std::vector<std::uint8_t> write_packet(const CodedGroup& luma, const CodedGroup& chroma, const Quantisation& q);

} // namespace marvex::author
