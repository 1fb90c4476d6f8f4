#pragma once
// The colour conversion's 32-bit path with AVX2; colour.cpp chooses it at run time.
#include "core/video/frame.hpp"
#include "core/video/instruction_set.hpp"

#if MARVEX_VIDEO_AVX2
namespace marvex {
struct Planes;
}

namespace marvex::x86 {

// Appends the picture to `frame` row by row, exactly as the portable 32-bit path does; false as
// soon as a chroma row is not narrow (see jfif::kNarrowChromaLimit). Call only where the
// processor has AVX2.
bool append_narrow_avx2(const Planes& planes, RgbFrame& frame);

} // namespace marvex::x86
#endif
