#include "video/ak8000/picture.hpp"

#include "video/ak8000/block.hpp"

namespace marvex::ak8000 {
namespace {

struct BlockPlacement {
    BlockKind kind;
    int dx; // offset of the block's top-left sample within the macroblock, in its own plane
    int dy;
    bool chroma;
};

// The six blocks of a macroblock in stream order.
constexpr BlockPlacement kMacroblockLayout[6] = {
    {BlockKind::Y0, 0, 0, false}, {BlockKind::Y1, 4, 0, false}, {BlockKind::Y2, 0, 4, false},
    {BlockKind::Y3, 4, 4, false}, {BlockKind::Cb, 0, 0, true},  {BlockKind::Cr, 0, 0, true},
};

Result<void, PictureError> decode_row(BitReader& reader, int row, const Quantisers& quantisers, Planes& planes)
{
    if (auto marker = read_row_marker(reader, row); !marker) {
        return marker;
    }
    DcPredictors predictors; // all three start from 0 at every row marker
    for (int column = 0; column < kMacroblockColumns; ++column) {
        for (const BlockPlacement& block : kMacroblockLayout) {
            const int unit = block.chroma ? 4 : 8; // macroblock size in the block's plane
            const int x = unit * column + block.dx;
            const int y = unit * row + block.dy;
            if (auto decoded = decode_block(reader, block.kind, predictors, quantisers, planes, x, y); !decoded) {
                return decoded;
            }
        }
    }
    return {};
}

} // namespace

Result<void, PictureError> decode_picture(std::span<const std::uint8_t> packet, Planes& planes)
{
    BitReader reader(packet);
    const auto header = read_picture_header(reader, packet);
    if (!header) {
        return fail(header.error());
    }
    const Quantisers quantisers = make_quantisers(header->scale, header->luma, header->chroma);
    for (int row = 0; row < kMacroblockRows; ++row) {
        if (auto decoded = decode_row(reader, row, quantisers, planes); !decoded) {
            return decoded;
        }
    }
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
