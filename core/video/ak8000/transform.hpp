#pragma once
// The 4 x 4 inverse transform of the block decoder:
// sample[i][j] = (sum over u, v of B[u][i] x B[v][j] x X[4u + v] + 2^33) >> 34. The general case
// is a template argument, so that a row decoder built for another instruction set (under x86/)
// brings its own; every form gives identical samples.
#include "core/video/ak8000/column_block.hpp"
#include "core/video/ak8000/transform_basis.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace marvex::ak8000::detail {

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

inline std::int32_t round_out(std::int64_t sum)
{
    return static_cast<std::int32_t>((sum + kTransformRounding) >> kTransformShift);
}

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
inline void transform_general_raster(const Coefficient* x, unsigned nonzero_rows, std::int32_t* out,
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
    transform_general_raster(x, rows, out, stride);
}

// The general transform of a block: any 32-bit coefficients, the samples written at out, rows
// `stride` samples apart.
using GeneralTransform = void (*)(const ColumnBlock& block, std::int32_t* out, std::ptrdiff_t stride);

// Scan positions 0, 1, 5 and 6 are the first coefficient row (raster 0 to 3); 0, 2, 3 and 9 the
// first coefficient column (raster 0, 4, 8, 12).
inline constexpr unsigned kFirstRowScan = 0x0063;
inline constexpr unsigned kFirstColumnScan = 0x020D;

// The transform of a block, choosing a shorter but identical computation when X has only its DC,
// only its first row or only its first column. `coded` has bit n set for each scan position n that
// a code set; the DC is always taken as coded. With B[0][m] = 8192 = 2^13 the column (or row)
// pass of a single-row (or single-column) block multiplies by 2^13, and
// (2^13 x S + 2^33) >> 34 = (S + 2^20) >> 21. Any other block goes to `General`.
template <GeneralTransform General>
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
        General(block, out, stride);
    }
}

} // namespace marvex::ak8000::detail
