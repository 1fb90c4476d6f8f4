#pragma once
// Whether this build has the AVX2 code of the picture path, and whether the processor can run it
// (AVX2, and FMA for the summing row decoder).
// The AVX2 code is compiled on x86-64 with GCC or Clang through target attributes, so the rest of
// the program keeps the baseline instruction set.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define MARVEX_VIDEO_AVX2 1
#else
#define MARVEX_VIDEO_AVX2 0
#endif

#if MARVEX_VIDEO_AVX2
namespace marvex::x86 {

inline bool has_avx2()
{
    return __builtin_cpu_supports("avx2");
}

inline bool has_fma()
{
    return __builtin_cpu_supports("fma");
}

} // namespace marvex::x86
#endif
