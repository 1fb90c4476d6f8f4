#pragma once
#include <cstdint>

// The AVX2 code of the picture decoder, the colour conversion and the frame buffer copy is compiled
// on x86-64 with GCC or Clang (through target attributes, so the rest of the program keeps the
// baseline instruction set) and chosen at run time on processors that have AVX2.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define MARVEX_VIDEO_AVX2 1
#else
#define MARVEX_VIDEO_AVX2 0
#endif

namespace marvex {

// The code paths of the picture decoder, the colour conversion and the frame buffer copy. Both give
// the same bytes; the portable one runs everywhere, the AVX2 one only where the processor has AVX2.
enum class InstructionSet : std::uint8_t { Portable, Avx2 };

// Avx2 when this build has the AVX2 code and the processor supports it, else Portable.
InstructionSet best_instruction_set();

// `requested`, or Portable when AVX2 is requested but not available.
inline InstructionSet usable_instruction_set(InstructionSet requested)
{
    return requested == InstructionSet::Avx2 ? best_instruction_set() : InstructionSet::Portable;
}

} // namespace marvex
