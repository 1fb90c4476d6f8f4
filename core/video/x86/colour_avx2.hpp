#pragma once
// The colour conversion's 32-bit path with AVX2; the x86 initialiser puts it in the table.
#include "core/video/frame.hpp"
#include "core/video/x86/cpu.hpp"

#if MARVEX_VIDEO_AVX2
namespace marvex {
struct Planes;
}

namespace marvex::x86 {

// The table's 32-bit colour conversion (VideoDsp::ToRgbNarrow): appends the picture to `frame` row
// by row, exactly as the portable 32-bit path does; false as soon as a chroma row is not narrow
// (see jfif::kNarrowChromaLimit). Call only where the processor has AVX2.
bool to_rgb_narrow_avx2(const Planes& planes, RgbFrame& frame);

} // namespace marvex::x86
#endif
