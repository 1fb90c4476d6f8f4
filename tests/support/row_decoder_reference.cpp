#include "tests/support/row_decoder_reference.hpp"

#include "core/video/ak8000/block_decoder.hpp"

#include <algorithm>

namespace marvex::test {
namespace {

Result<void, PictureError> decode_row_reference(BitReader& reader, int row, const ak8000::Quantisers& quantisers,
                                                Planes& planes)
{
    return ak8000::detail::decode_row_body<ak8000::detail::transform_general_portable,
                                           ak8000::detail::CodeLookup::OneAtATime>(reader, row, quantisers, planes);
}

} // namespace

const VideoDsp& reference_video_dsp()
{
    static const VideoDsp dsp = [] {
        VideoDsp reference = portable_video_dsp();
        reference.decode_row = decode_row_reference;
        return reference;
    }();
    return dsp;
}

std::uint64_t next_bits(BitReader reader)
{
    std::uint64_t bits = 0;
    for (int half = 0; half < 2; ++half) {
        const auto n = static_cast<unsigned>(std::min<std::uint64_t>(32, reader.remaining()));
        bits = (bits << 32) | reader.read_bits(n).value_or(0);
    }
    return bits;
}

} // namespace marvex::test
