#pragma once
// The basis of the 4 x 4 block transform. The decoder computes
// sample[i][j] = (sum over u, v of B[u][i] x B[v][j] x X[4u + v] + 2^33) >> 34
// with B in units of 1/8192; the disc author's forward transform inverts exactly this.
#include <array>
#include <cstdint>

namespace marvex::ak8000 {

// Rows 0 and 2 are +-8192, rows 1 and 3 use 10703 and 4433 (sqrt(2) cos(pi/8) and
// sqrt(2) cos(3 pi/8), in units of 1/8192).
inline constexpr std::int64_t kBasisUnit = 8192;
inline constexpr std::int64_t kC0 = 8192;
inline constexpr std::int64_t kC1 = 10703;
inline constexpr std::int64_t kC3 = 4433;

// B[u][m]: basis function u at sample m.
inline constexpr std::array<std::array<std::int64_t, 4>, 4> kBasis{{
    {kC0, kC0, kC0, kC0},
    {kC1, kC3, -kC3, -kC1},
    {kC0, -kC0, -kC0, kC0},
    {kC3, -kC1, kC1, -kC3},
}};

// The single rounding at the end: (sum + 2^33) >> 34.
inline constexpr unsigned kTransformShift = 34;
inline constexpr std::int64_t kTransformRounding = std::int64_t{1} << (kTransformShift - 1);

} // namespace marvex::ak8000
