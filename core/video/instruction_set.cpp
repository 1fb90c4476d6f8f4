/*
 * Picks AVX2 only when build and processor both have it, asking the processor just once.
 */
#include "core/video/instruction_set.hpp"

namespace marvex {

InstructionSet best_instruction_set()
{
#if MARVEX_VIDEO_AVX2
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2 ? InstructionSet::Avx2 : InstructionSet::Portable;
#else
    return InstructionSet::Portable;
#endif
}

} // namespace marvex
