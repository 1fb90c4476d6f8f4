/*
 * Wraps the shared block transform around the AVX2 general case, giving the function table an
 * ordinary function to point to.
 */
#include "core/video/x86/transform_avx2.hpp"

#if MARVEX_VIDEO_AVX2
#include "core/video/ak8000/transform.hpp"

namespace marvex::ak8000::x86 {

[[gnu::target("avx2")]] void transform_avx2(const ColumnBlock& block, unsigned coded, std::int32_t* out,
                                            std::ptrdiff_t stride)
{
    detail::transform_block<transform_general_avx2>(block, coded, out, stride);
}

} // namespace marvex::ak8000::x86
#endif
