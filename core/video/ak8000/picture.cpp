#include "core/video/ak8000/picture.hpp"

#include "core/video/ak8000/block.hpp"

namespace marvex::ak8000 {
namespace {

Result<void, PictureError> decode_row(BitReader& reader, int row, const Quantisers& quantisers, Planes& planes,
                                      InstructionSet isa)
{
    if (auto marker = read_row_marker(reader, row); !marker) {
        return marker;
    }
    return decode_macroblock_row(reader, row, quantisers, planes, isa);
}

} // namespace

Result<void, PictureError> decode_picture(std::span<const std::uint8_t> packet, Planes& planes)
{
    return decode_picture(packet, planes, best_instruction_set());
}

Result<void, PictureError> decode_picture(std::span<const std::uint8_t> packet, Planes& planes, InstructionSet isa)
{
    isa = usable_instruction_set(isa);
    BitReader reader(packet);
    const auto header = read_picture_header(reader, packet);
    if (!header) {
        return fail(header.error());
    }
    const Quantisers quantisers = make_quantisers(header->scale, header->luma, header->chroma);
    for (int row = 0; row < kMacroblockRows; ++row) {
        if (auto decoded = decode_row(reader, row, quantisers, planes, isa); !decoded) {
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
