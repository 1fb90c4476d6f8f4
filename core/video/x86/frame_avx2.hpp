#pragma once
// The frame buffer's pixel copy with AVX2; frame.cpp chooses it at run time.
#include "core/video/instruction_set.hpp"

#include <cstddef>
#include <cstdint>

#if MARVEX_VIDEO_AVX2
namespace marvex::x86 {

// Writes the first pixels of `out` as 0x00RRGGBB from the R, G, B bytes of `rgb`, eight at a time,
// for as long as its 16-byte loads stay inside the 3 * `pixels` bytes; returns how many it wrote
// (the caller writes the rest). Call only where the processor has AVX2.
std::size_t rgb_to_pixels_avx2(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);

} // namespace marvex::x86
#endif
