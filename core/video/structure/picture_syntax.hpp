#pragma once
#include "core/common/result.hpp"
#include "core/video/structure/bit_reader.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace marvex {

// Why a picture packet yields no picture. The player only counts failures; the kinds let tests
// and diagnostics tell them apart.
enum class PictureError : std::uint8_t {
    TooShort,           // fewer than 36 bytes
    BadStartCode,       // first 19 bits are not 0x400
    BadFormat,          // the 5-bit format field is not 4
    ZeroQuantiserScale, // byte 3 is 0
    BadRowMarker,       // a row marker is missing or not 1025 + row
    InvalidCode,        // a code window begins with nine zero bits
    EndOfData,          // a code, sign bit or escape field crosses the end of the packet
    RunPastBlockEnd,    // a run carries the scan position past 15
    BadEndCode,         // the 14 bits after the last row are missing or not 33
    BadPadding,         // more than 15 bits, or nonzero bits, between the end code and the 0xFF fill
};

// Picture geometry: 27 rows of 31 macroblocks, each 8 x 8 luma and 4 x 4 of each chroma plane.
inline constexpr int kMacroblockColumns = 31;
inline constexpr int kMacroblockRows = 27;

// A picture packet: start code, format, quantiser scale, the luma and chroma matrices (16 bytes
// each), then for each macroblock row its marker and its 31 macroblocks, then the end code and
// zero padding to a byte.
inline constexpr std::uint32_t kPictureStartCode = 0x400;
inline constexpr unsigned kPictureStartCodeBits = 19;
inline constexpr std::uint32_t kPictureFormat = 4;
inline constexpr unsigned kPictureFormatBits = 5;
inline constexpr unsigned kQuantiserScaleBits = 8;
inline constexpr std::size_t kMatrixBytes = 16;
inline constexpr std::uint32_t kFirstRowMarker = 0x401; // 1025 + row
inline constexpr unsigned kRowMarkerBits = 19;
inline constexpr std::uint32_t kPictureEndCode = 33;
inline constexpr unsigned kPictureEndCodeBits = 14;
inline constexpr std::size_t kPictureHeaderBytes = 36;
inline constexpr unsigned kPictureHeaderBits = 8 * kPictureHeaderBytes; // 288
inline constexpr unsigned kMaxPaddingBits = 15;
static_assert(kPictureStartCodeBits + kPictureFormatBits + kQuantiserScaleBits == 32 &&
                  4 + 2 * kMatrixBytes == kPictureHeaderBytes,
              "the matrices start at byte 4 and end the header");

// The fixed header at the start of every picture packet.
struct PictureHeader {
    std::uint8_t scale = 0;                // quantiser scale, 1 to 255
    std::array<std::uint8_t, 16> luma{};   // luma quantiser matrix, raster order
    std::array<std::uint8_t, 16> chroma{}; // chroma quantiser matrix, raster order
};

// Reads and checks the header (start code, format, nonzero scale, the two matrices); leaves the
// reader at bit 288.
Result<PictureHeader, PictureError> read_picture_header(BitReader& reader, std::span<const std::uint8_t> packet);

// Reads the 19-bit marker of macroblock row `row` and checks it against 1025 + row.
Result<void, PictureError> read_row_marker(BitReader& reader, int row);

// After the last row: the end code, then at most 15 zero padding bits up to the last byte that is
// not 0xFF. Whatever follows must be 0xFF fill.
Result<void, PictureError> read_picture_end(BitReader& reader);

} // namespace marvex
