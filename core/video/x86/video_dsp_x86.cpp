/*
 * Points the decoder's table entries at AVX2 functions chosen by run-time processor checks, so
 * callers of the table need no checks of their own.
 */
#include "core/video/x86/video_dsp_x86.hpp"

#if MARVEX_VIDEO_AVX2
#include "core/video/video_dsp.hpp"
#include "core/video/x86/block_avx2.hpp"
#include "core/video/x86/block_sums_avx2.hpp"
#include "core/video/x86/colour_avx2.hpp"
#include "core/video/x86/frame_avx2.hpp"
#include "core/video/x86/transform_avx2.hpp"

namespace marvex::x86 {

void init_video_dsp_x86(VideoDsp& dsp)
{
    if (!has_avx2()) {
        return;
    }
    // FMA is a separate processor feature, so AVX2 alone gets the decoder without it; both decode
    // every picture alike.
    dsp.decode_row = has_fma() ? ak8000::x86::decode_row_sums_avx2 : ak8000::x86::decode_row_avx2;
    dsp.transform = ak8000::x86::transform_avx2;
    dsp.to_rgb_narrow = to_rgb_narrow_avx2;
    dsp.rgb_to_pixels = rgb_to_pixels_avx2;
}

} // namespace marvex::x86
#endif
