#pragma once
#include "author/picture/picture_types.hpp"

namespace marvex::author {

// The decoder's inverse-transform basis B[u][m] in units of 1/8192.
inline constexpr std::array<std::array<std::int64_t, 4>, 4> kBasis{{
    {8192, 8192, 8192, 8192},
    {10703, 4433, -4433, -10703},
    {8192, -8192, -8192, 8192},
    {4433, -10703, 10703, -4433},
}};

// Forward 4 x 4 transform: the coefficients X (raster order, row = vertical frequency) that the
// decoder's inverse maps back to `samples` before rounding. The decoder computes
// sample = sum B[u][i] B[v][j] X[4u+v] / 2^34; the basis rows are orthogonal, so
// X[4u+v] = 2^34 * sum B[u][i] B[v][j] sample[i][j] / (|B_u|^2 |B_v|^2).
Block forward_transform(const Block& samples);

// The decoder's inverse transform in its exact integer arithmetic: separable, full precision
// along the rows, one rounding (+2^33, arithmetic shift by 34) at the end.
std::array<std::int32_t, 16> inverse_transform(const std::array<std::int64_t, 16>& coefficients);

} // namespace marvex::author
