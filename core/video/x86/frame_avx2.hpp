#pragma once
// The frame buffer's pixel copy with AVX2; the x86 initialiser puts it in the table.
#include "core/video/x86/cpu.hpp"

#include <cstddef>
#include <cstdint>

#if MARVEX_VIDEO_AVX2
namespace marvex::x86 {

// The table's pixel copy (VideoDsp::RgbToPixels): eight pixels at a time for as long as its 16-byte
// loads stay inside the 3 x `pixels` bytes, the rest one by one. Call only where the processor has
// AVX2.
void rgb_to_pixels_avx2(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);

} // namespace marvex::x86
#endif
