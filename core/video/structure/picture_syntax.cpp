/*
 * Checks the fixed parts of a picture packet as the reader reaches them: the header first, then a
 * marker before each macroblock row, then the end code and padding. All three functions share one
 * reader and rely on its position, so they must be called in packet order.
 */
#include "core/video/structure/picture_syntax.hpp"

namespace marvex {

Result<PictureHeader, PictureError> read_picture_header(BitReader& reader, std::span<const std::uint8_t> packet)
{
    if (packet.size() < kPictureHeaderBytes) {
        return fail(PictureError::TooShort);
    }
    // The packet holds at least 288 bits here, so none of these reads can fail.
    if (reader.read_bits(kPictureStartCodeBits).value_or(0) != kPictureStartCode) {
        return fail(PictureError::BadStartCode);
    }
    if (reader.read_bits(kPictureFormatBits).value_or(0) != kPictureFormat) {
        return fail(PictureError::BadFormat);
    }
    PictureHeader header;
    header.scale = static_cast<std::uint8_t>(reader.read_bits(kQuantiserScaleBits).value_or(0));
    if (header.scale == 0) {
        return fail(PictureError::ZeroQuantiserScale);
    }
    // The reader is at bit 32 here, so the matrices are whole bytes, 4 to 19 and 20 to 35, and are
    // copied straight from the packet.
    for (std::size_t k = 0; k < kMatrixBytes; ++k) {
        header.luma[k] = packet[4 + k];
        header.chroma[k] = packet[4 + kMatrixBytes + k];
    }
    reader.skip(2 * kMatrixBytes * 8);
    return header;
}

Result<void, PictureError> read_row_marker(BitReader& reader, int row)
{
    const auto marker = reader.read_bits(kRowMarkerBits);
    if (!marker || *marker != kFirstRowMarker + static_cast<std::uint32_t>(row)) {
        return fail(PictureError::BadRowMarker);
    }
    return {};
}

Result<void, PictureError> read_picture_end(BitReader& reader)
{
    const auto end_code = reader.read_bits(kPictureEndCodeBits);
    if (!end_code || *end_code != kPictureEndCode) {
        return fail(PictureError::BadEndCode);
    }
    const std::uint64_t significant = reader.significant_bits();
    const std::uint64_t position = reader.position();
    // The end code's last 1 bit can open a byte of 0xFF, which counts as fill and puts position
    // past significant; testing that first keeps the subtraction from wrapping.
    if (position > significant || significant - position > kMaxPaddingBits) {
        return fail(PictureError::BadPadding);
    }
    // With position 1003 and significant 1008, five bits must be zero; with both equal, zero bits
    // are read and the check passes.
    const auto padding = reader.read_bits(static_cast<unsigned>(significant - position));
    if (!padding || *padding != 0) {
        return fail(PictureError::BadPadding);
    }
    return {};
}

} // namespace marvex
