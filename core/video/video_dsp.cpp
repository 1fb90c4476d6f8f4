/*
 * Builds two separate function tables, each in a local static that is initialised once even if
 * several threads make the first call together. Callers share them by const reference.
 */
#include "core/video/video_dsp.hpp"

#include "core/video/ak8000/block.hpp"
#include "core/video/colour.hpp"
#include "core/video/x86/video_dsp_x86.hpp"

namespace marvex {

void init_video_dsp_portable(VideoDsp& dsp)
{
    dsp.decode_row = ak8000::decode_row_portable;
    dsp.transform = ak8000::transform_portable;
    dsp.to_rgb_narrow = to_rgb_narrow_portable;
    dsp.rgb_to_pixels = rgb_to_pixels_portable;
}

const VideoDsp& portable_video_dsp()
{
    static const VideoDsp dsp = [] {
        VideoDsp portable;
        init_video_dsp_portable(portable);
        return portable;
    }();
    return dsp;
}

const VideoDsp& video_dsp()
{
    // The processor is asked once, when the first picture is decoded or shown.
    static const VideoDsp dsp = [] {
        VideoDsp best;
        // Must come before the x86 step, which writes nothing when AVX2 is absent and would leave
        // null entries.
        init_video_dsp_portable(best);
#if MARVEX_VIDEO_AVX2
        x86::init_video_dsp_x86(best);
#endif
        return best;
    }();
    return dsp;
}

} // namespace marvex
