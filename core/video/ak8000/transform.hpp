#pragma once
// The 4 x 4 inverse transform of the block decoder, in a portable form and an AVX2 form that give
// identical samples: sample[i][j] = (sum over u, v of B[u][i] x B[v][j] x X[4u + v] + 2^33) >> 34.
#include "core/video/instruction_set.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#if MARVEX_VIDEO_AVX2
#include <immintrin.h>
#endif

namespace marvex::ak8000::detail {

// Dequantised coefficients of one block stored column by column: entry 4v + u holds X[4u + v]
// (u the coefficient row, v the coefficient column), so that the vector transform loads each
// coefficient column as one vector. Every value a packet can produce fits in 32 bits: at most
// 16,384 x 255 x 255 < 2^31 for a DC, 512 x 255 x 255 for any other coefficient.
struct alignas(16) ColumnBlock {
    std::array<std::int32_t, 16> x{};
};

// Raster index 4u + v to its place 4v + u in a ColumnBlock.
constexpr unsigned column_index(unsigned raster) { return 4 * (raster % 4) + raster / 4; }

// Basis values in units of 1/8192: rows 0 and 2 are +-8192, rows 1 and 3 use 10703 and 4433
// (sqrt(2) cos(pi/8) and sqrt(2) cos(3 pi/8)).
inline constexpr std::int64_t kC0 = 8192;
inline constexpr std::int64_t kC1 = 10703;
inline constexpr std::int64_t kC3 = 4433;
inline constexpr std::int64_t kRounding = std::int64_t{1} << 33;

// Sizes: |X| < 2^31; one basis sum multiplies by at most 2 x 8192 + 10703 + 4433 = 31,520 < 2^15,
// so a row pass stays below 2^46 and the column pass below 2^61: every sum fits in signed 64 bits.
struct Four {
    std::int64_t v0, v1, v2, v3;
};

// out[m] = sum over v of B[v][m] x a[v], as even and odd halves.
inline Four basis_sum(std::int64_t a0, std::int64_t a1, std::int64_t a2, std::int64_t a3)
{
    const std::int64_t even0 = kC0 * (a0 + a2);
    const std::int64_t even1 = kC0 * (a0 - a2);
    const std::int64_t odd0 = kC1 * a1 + kC3 * a3;
    const std::int64_t odd1 = kC3 * a1 - kC1 * a3;
    return Four{even0 + odd0, even1 + odd1, even1 - odd1, even0 - odd0};
}

inline std::int32_t round_out(std::int64_t sum) { return static_cast<std::int32_t>((sum + kRounding) >> 34); }

inline void store_row(std::int32_t* out, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// The general transform in scalar 64-bit arithmetic: a row pass over the rows of X that hold a
// nonzero value, then the column pass with the single rounding. x is in raster order.
template <class Coefficient>
inline void transform_general_portable(const Coefficient* x, unsigned nonzero_rows, std::int32_t* out,
                                       std::ptrdiff_t stride)
{
    std::int64_t p[4][4];
    for (unsigned u = 0; u < 4; ++u) {
        if (nonzero_rows & (1u << u)) {
            const Four row = basis_sum(x[4 * u], x[4 * u + 1], x[4 * u + 2], x[4 * u + 3]);
            p[u][0] = row.v0;
            p[u][1] = row.v1;
            p[u][2] = row.v2;
            p[u][3] = row.v3;
        } else {
            p[u][0] = p[u][1] = p[u][2] = p[u][3] = 0;
        }
    }
    for (unsigned j = 0; j < 4; ++j) {
        const Four col = basis_sum(p[0][j], p[1][j], p[2][j], p[3][j]);
        out[0 * stride + j] = round_out(col.v0);
        out[1 * stride + j] = round_out(col.v1);
        out[2 * stride + j] = round_out(col.v2);
        out[3 * stride + j] = round_out(col.v3);
    }
}

// The same from a ColumnBlock, skipping the rows of X that are all zero.
inline void transform_general_portable(const ColumnBlock& block, std::int32_t* out, std::ptrdiff_t stride)
{
    std::int32_t x[16];
    unsigned rows = 0;
    for (unsigned k = 0; k < 16; ++k) {
        x[k] = block.x[column_index(k)];
        rows |= x[k] != 0 ? 1u << (k / 4) : 0u;
    }
    transform_general_portable(x, rows, out, stride);
}

#if MARVEX_VIDEO_AVX2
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
// Every sum is exact in 64 bits (see Four above), and (sum + 2^33) >> 34 is taken as the high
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
    const __m256i rounding = _mm256_set1_epi64x(kRounding);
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
#endif

// Scan positions 0, 1, 5 and 6 are the first coefficient row (raster 0 to 3); 0, 2, 3 and 9 the
// first coefficient column (raster 0, 4, 8, 12).
inline constexpr unsigned kFirstRowScan = 0x0063;
inline constexpr unsigned kFirstColumnScan = 0x020D;

// The transform of a block, choosing a shorter but identical computation when X has only its DC,
// only its first row or only its first column. `coded` has bit n set for each scan position n that
// a code set; the DC is always taken as coded. With B[0][m] = 8192 = 2^13 the column (or row)
// pass of a single-row (or single-column) block multiplies by 2^13, and
// (2^13 x S + 2^33) >> 34 = (S + 2^20) >> 21.
template <InstructionSet Isa>
[[gnu::always_inline]] inline void transform_block(const ColumnBlock& block, unsigned coded, std::int32_t* out,
                                                   std::ptrdiff_t stride)
{
    constexpr std::int64_t kHalfRounding = std::int64_t{1} << 20;
    const std::array<std::int32_t, 16>& x = block.x;
    if ((coded & ~1u) == 0) {
        // X[0] alone: (X[0] x 2^26 + 2^33) >> 34 = (X[0] + 128) >> 8 everywhere.
        const auto sample = static_cast<std::int32_t>((std::int64_t{x[0]} + 128) >> 8);
        for (int i = 0; i < 4; ++i) {
            store_row(out + i * stride, sample, sample, sample, sample);
        }
    } else if ((coded & ~kFirstRowScan) == 0) {
        // First row only: every output row is the same.
        const Four row = basis_sum(x[column_index(0)], x[column_index(1)], x[column_index(2)], x[column_index(3)]);
        const auto a = static_cast<std::int32_t>((row.v0 + kHalfRounding) >> 21);
        const auto b = static_cast<std::int32_t>((row.v1 + kHalfRounding) >> 21);
        const auto c = static_cast<std::int32_t>((row.v2 + kHalfRounding) >> 21);
        const auto d = static_cast<std::int32_t>((row.v3 + kHalfRounding) >> 21);
        for (int i = 0; i < 4; ++i) {
            store_row(out + i * stride, a, b, c, d);
        }
    } else if ((coded & ~kFirstColumnScan) == 0) {
        // First column only: every output row is constant.
        const Four col = basis_sum(x[column_index(0)], x[column_index(4)], x[column_index(8)], x[column_index(12)]);
        const std::int64_t rows[4] = {col.v0, col.v1, col.v2, col.v3};
        for (int i = 0; i < 4; ++i) {
            const auto s = static_cast<std::int32_t>((rows[i] + kHalfRounding) >> 21);
            store_row(out + i * stride, s, s, s, s);
        }
    } else {
#if MARVEX_VIDEO_AVX2
        if constexpr (Isa == InstructionSet::Avx2) {
            transform_general_avx2(block, out, stride);
            return;
        }
#endif
        transform_general_portable(block, out, stride);
    }
}

} // namespace marvex::ak8000::detail
