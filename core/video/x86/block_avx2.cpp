/*
 * Instantiates the shared row loop with the AVX2 transform as a template argument, so blocks reach
 * it without a lookup in the function table.
 */
#include "core/video/x86/block_avx2.hpp"

#if MARVEX_VIDEO_AVX2
#include "core/video/ak8000/block_decoder.hpp"
#include "core/video/x86/transform_avx2.hpp"

namespace marvex::ak8000::x86 {

[[gnu::target("avx2")]] Result<void, PictureError> decode_row_avx2(BitReader& reader, int row,
                                                                   const Quantisers& quantisers, Planes& planes)
{
    return detail::decode_row_body<transform_general_avx2>(reader, row, quantisers, planes);
}

} // namespace marvex::ak8000::x86
#endif
