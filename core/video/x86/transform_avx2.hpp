#pragma once
// The general 4 x 4 inverse transform with AVX2, giving exactly the samples of the portable one
// in ak8000/transform.hpp. Compiled through target attributes; it is the general transform of
// ak8000::detail::transform_block only in code built for AVX2 (the AVX2 row decoder and the
// table's AVX2 transform).
#include "core/video/ak8000/column_block.hpp"
#include "core/video/ak8000/transform_basis.hpp"
#include "core/video/x86/cpu.hpp"

#include <cstddef>
#include <cstdint>

#if MARVEX_VIDEO_AVX2
#include <immintrin.h>

namespace marvex::ak8000::x86 {

using detail::ColumnBlock;

// value x k in every 64-bit lane, for any value and 0 <= k < 2^31, modulo 2^64 (exact whenever
// the product fits in 64 bits). With value = H x 2^32 + L (L the unsigned low half):
// value x k = L x k + ((H x k) mod 2^32) x 2^32 modulo 2^64, two unsigned 32 x 32-bit products.
[[gnu::target("avx2")]] inline __m256i multiply_64_by_small(__m256i value, __m256i k)
{
    const __m256i low = _mm256_mul_epu32(value, k);
    const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(value, 32), k);
    return _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
}

// The high 32-bit halves of the lanes of a, then of b, each shifted right by 2 (arithmetic).
[[gnu::target("avx2")]] inline __m256i high_halves_shifted(__m256i a, __m256i b)
{
    // Per 128-bit lane: a's high halves, then b's; then the 64-bit pieces put back in order.
    const __m256 mixed = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD);
    return _mm256_srai_epi32(_mm256_permute4x64_epi64(_mm256_castps_si256(mixed), 0xD8), 2);
}

// The general transform with four 64-bit lanes. The row pass works on the four coefficient rows
// at once (lane u of column vector v is X[4u + v], 32-bit, so signed 32 x 32 -> 64-bit multiplies
// are exact); a transpose turns its result into one vector per row of P; the column pass then
// multiplies 64-bit values by 10703 and 4433 (multiply_64_by_small) and by 8192 (a shift).
// Every sum is exact in 64 bits (see Four in ak8000/transform.hpp), and (sum + 2^33) >> 34 is taken as the high
// 32-bit half of sum + 2^33 (that is, >> 32) shifted right by 2 more: the same arithmetic shift.
[[gnu::target("avx2")]] inline void transform_general_avx2(const ColumnBlock& block, std::int32_t* out,
                                                           std::ptrdiff_t stride)
{
    const auto* columns = reinterpret_cast<const __m128i*>(block.x.data());
    const __m256i c0 = _mm256_cvtepi32_epi64(_mm_load_si128(columns + 0));
    const __m256i c1 = _mm256_cvtepi32_epi64(_mm_load_si128(columns + 1));
    const __m256i c2 = _mm256_cvtepi32_epi64(_mm_load_si128(columns + 2));
    const __m256i c3 = _mm256_cvtepi32_epi64(_mm_load_si128(columns + 3));
    const __m256i k1 = _mm256_set1_epi64x(kC1);
    const __m256i k3 = _mm256_set1_epi64x(kC3);

    // Row pass: p_j holds P[u][j] in lane u.
    __m256i even0 = _mm256_slli_epi64(_mm256_add_epi64(c0, c2), 13);
    __m256i even1 = _mm256_slli_epi64(_mm256_sub_epi64(c0, c2), 13);
    __m256i odd0 = _mm256_add_epi64(_mm256_mul_epi32(c1, k1), _mm256_mul_epi32(c3, k3));
    __m256i odd1 = _mm256_sub_epi64(_mm256_mul_epi32(c1, k3), _mm256_mul_epi32(c3, k1));
    const __m256i p0 = _mm256_add_epi64(even0, odd0);
    const __m256i p1 = _mm256_add_epi64(even1, odd1);
    const __m256i p2 = _mm256_sub_epi64(even1, odd1);
    const __m256i p3 = _mm256_sub_epi64(even0, odd0);

    // Transpose: r_u holds P[u][j] in lane j.
    const __m256i t0 = _mm256_unpacklo_epi64(p0, p1); // P00 P01 | P20 P21
    const __m256i t1 = _mm256_unpackhi_epi64(p0, p1); // P10 P11 | P30 P31
    const __m256i t2 = _mm256_unpacklo_epi64(p2, p3); // P02 P03 | P22 P23
    const __m256i t3 = _mm256_unpackhi_epi64(p2, p3); // P12 P13 | P32 P33
    const __m256i r0 = _mm256_permute2x128_si256(t0, t2, 0x20);
    const __m256i r1 = _mm256_permute2x128_si256(t1, t3, 0x20);
    const __m256i r2 = _mm256_permute2x128_si256(t0, t2, 0x31);
    const __m256i r3 = _mm256_permute2x128_si256(t1, t3, 0x31);

    // Column pass: s_i holds sum[i][j] + 2^33 in lane j.
    const __m256i rounding = _mm256_set1_epi64x(kTransformRounding);
    even0 = _mm256_add_epi64(_mm256_slli_epi64(_mm256_add_epi64(r0, r2), 13), rounding);
    even1 = _mm256_add_epi64(_mm256_slli_epi64(_mm256_sub_epi64(r0, r2), 13), rounding);
    odd0 = _mm256_add_epi64(multiply_64_by_small(r1, k1), multiply_64_by_small(r3, k3));
    odd1 = _mm256_sub_epi64(multiply_64_by_small(r1, k3), multiply_64_by_small(r3, k1));
    const __m256i s0 = _mm256_add_epi64(even0, odd0);
    const __m256i s1 = _mm256_add_epi64(even1, odd1);
    const __m256i s2 = _mm256_sub_epi64(even1, odd1);
    const __m256i s3 = _mm256_sub_epi64(even0, odd0);

    const __m256i rows01 = high_halves_shifted(s0, s1);
    const __m256i rows23 = high_halves_shifted(s2, s3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(rows01));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + stride), _mm256_extracti128_si256(rows01, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * stride), _mm256_castsi256_si128(rows23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * stride), _mm256_extracti128_si256(rows23, 1));
}

// The table's transform entry (VideoDsp::Transform) with the AVX2 general transform; call only
// where the processor has AVX2.
void transform_avx2(const ColumnBlock& block, unsigned coded, std::int32_t* out, std::ptrdiff_t stride);

} // namespace marvex::ak8000::x86
#endif
