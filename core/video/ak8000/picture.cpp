/*
 * Decodes a picture packet strictly in stream order: header, then a marker and a macroblock row in
 * turn, then the picture end. One `BitReader` carries the position through all of these, so no
 * step can be moved or skipped. The first error ends the decode and is returned, and the shorter
 * overloads forward to the one taking a `VideoDsp`.
 */
#include "core/video/ak8000/picture.hpp"

#include "core/video/ak8000/block.hpp"
#include "core/video/video_dsp.hpp"

namespace marvex::ak8000 {

Result<void, PictureError> decode_picture(std::span<const std::uint8_t> packet, Planes& planes)
{
    return decode_picture(packet, planes, video_dsp());
}

Result<void, PictureError> decode_picture(std::span<const std::uint8_t> packet, Planes& planes, const VideoDsp& dsp)
{
    BitReader reader(packet);
    const auto header = read_picture_header(reader, packet);
    if (!header) {
        return fail(header.error());
    }
    const Quantisers quantisers = make_quantisers(header->scale, header->luma, header->chroma);
    // One indirect call per macroblock row; the row decoder's loop over its blocks is inline.
    const VideoDsp::DecodeRow decode_row = dsp.decode_row;
    for (int row = 0; row < kMacroblockRows; ++row) {
        if (auto marker = read_row_marker(reader, row); !marker) {
            return marker;
        }
        if (auto decoded = decode_row(reader, row, quantisers, planes); !decoded) {
            return decoded;
        }
    }
    // A bad ending fails the picture even though all its rows are already decoded.
    return read_picture_end(reader);
}

Result<Planes, PictureError> decode_picture(std::span<const std::uint8_t> packet)
{
    Planes planes;
    if (auto decoded = decode_picture(packet, planes); !decoded) {
        return fail(decoded.error());
    }
    return planes;
}

} // namespace marvex::ak8000
