#pragma once
// The x86 initialiser of the picture path's table (see video_dsp.hpp).
#include "core/video/x86/cpu.hpp"

#if MARVEX_VIDEO_AVX2
namespace marvex {
struct VideoDsp;
}

namespace marvex::x86 {

// Replaces every entry of `dsp` with its AVX2 version when the processor has AVX2; otherwise leaves
// the table as it is.
void init_video_dsp_x86(VideoDsp& dsp);

} // namespace marvex::x86
#endif
