/*
 * Instantiates the row decoding template with the portable transform and single-code lookup, and
 * installs it in a copy of the portable table.
 */
#include "tests/support/row_decoder_reference.hpp"

#include "core/video/ak8000/block_decoder.hpp"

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
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const VideoDsp dsp = [] {
        VideoDsp reference = portable_video_dsp();
        reference.decode_row = decode_row_reference;
        return reference;
    }();
    return dsp;
}

} // namespace marvex::test
