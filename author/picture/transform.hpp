#pragma once
#include "author/picture/picture_types.hpp"

namespace marvex::author {

// Forward 4 x 4 transform: the coefficients X (raster order, row = vertical frequency) that the
// player's inverse transform (basis ak8000::kBasis) maps back to `samples` before rounding. The
// decoder computes sample = sum B[u][i] B[v][j] X[4u+v] / 2^34; the basis rows are orthogonal, so
// X[4u+v] = 2^34 * sum B[u][i] B[v][j] sample[i][j] / (|B_u|^2 |B_v|^2).
Block forward_transform(const Block& samples);

} // namespace marvex::author
