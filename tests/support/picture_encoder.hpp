#pragma once
#include "tests/support/picture_bit_writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace marvex::test {

// A picture's coefficients as they are coded in the stream: raster order (4 x row + column), and
// coefficient 0 is the DC difference from the predictor, not the DC itself.
using CodedBlock = std::array<int, 16>;

inline constexpr int kBlocksPerMacroblock = 6; // Y0, Y1, Y2, Y3, Cb, Cr
inline constexpr std::size_t kBlocksPerPicture = 27 * 31 * 6;

// Everything a picture packet says: header fields and the 5,022 blocks in stream order.
struct PictureContent {
    std::uint8_t scale = 1;
    std::array<std::uint8_t, 16> luma_q{};
    std::array<std::uint8_t, 16> chroma_q{};
    std::vector<CodedBlock> blocks = std::vector<CodedBlock>(kBlocksPerPicture, CodedBlock{});

    // Index in `blocks` of block `kind` (0 = Y0 ... 5 = Cr) of the macroblock at (column, row).
    static std::size_t index(int row, int column, int kind) { return (row * 31 + column) * 6 + kind; }
    CodedBlock& block(int row, int column, int kind) { return blocks[index(row, column, kind)]; }
};

enum class EscapeUse { WhenNeeded, Always };

void write_end_of_block(BitWriter& out);
// 001000, a 4-bit run, a 10-bit two's-complement level (-512 to 511).
void write_escape(BitWriter& out, unsigned run, int level);
// The table code for (run, |level|) and its sign bit; false when the table has no such code.
bool write_table_code(BitWriter& out, unsigned run, int level);
// A block's nonzero coefficients in scan order as run/level codes, then an end-of-block code
// unless the last coefficient sits at scan position 15.
void write_block(BitWriter& out, const CodedBlock& block, EscapeUse escapes = EscapeUse::WhenNeeded);

void write_picture_header(BitWriter& out, const PictureContent& content);
void write_row_marker(BitWriter& out, int row);
void write_end_code(BitWriter& out);

// A complete packet: header, 27 rows, end code, zero padding to a byte, then `fill` bytes of 0xFF.
std::vector<std::uint8_t> encode_picture(const PictureContent& content, std::size_t fill = 0,
                                         EscapeUse escapes = EscapeUse::WhenNeeded);

// Splits a packet into video sector payloads: one or more of 0xF1 and up to 2,047 packet bytes,
// then the last as 0xF2, a 34-byte prefix and the rest (at most 2,013 bytes).
std::vector<std::vector<std::uint8_t>> picture_payloads(std::span<const std::uint8_t> packet);

} // namespace marvex::test
