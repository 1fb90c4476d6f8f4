/*
 * Projects a 4 x 4 block of samples on the decoder's basis in two separable passes, first along
 * each sample row and then down the columns of that result. This takes 64 + 64 products with the
 * basis where the direct double sum would take 256 terms.
 */
#include "author/picture/transform.hpp"

#include "core/video/ak8000/transform_basis.hpp"

namespace marvex::author {
namespace {

using ak8000::kBasis;
constexpr auto kBasisUnit = static_cast<double>(ak8000::kBasisUnit);

// |B_u|^2 in units of 1/8192^2: 4 for rows 0 and 2, 4 * (10703^2 + 4433^2) / (2 * 8192^2) for 1 and 3.
double row_norm(int u)
{
    double sum = 0.0;
    for (int m = 0; m < 4; ++m) {
        const double b = static_cast<double>(kBasis[u][m]) / kBasisUnit;
        sum += b * b;
    }
    return sum;
}

} // namespace

Block forward_transform(const Block& samples)
{
    // 2^34 / 8192^2 = 256: the decoder's shift against the basis' units.
    constexpr double kScale =
        static_cast<double>(std::int64_t{1} << ak8000::kTransformShift) / (kBasisUnit * kBasisUnit);
    Block rows{}; // rows[i][v]: each sample row projected on basis v
    for (int i = 0; i < 4; ++i) {
        for (int v = 0; v < 4; ++v) {
            double sum = 0.0;
            for (int j = 0; j < 4; ++j) {
                sum += static_cast<double>(kBasis[v][j]) / kBasisUnit * samples[4 * i + j];
            }
            rows[4 * i + v] = sum;
        }
    }
    Block out{};
    for (int u = 0; u < 4; ++u) {
        for (int v = 0; v < 4; ++v) {
            double sum = 0.0;
            for (int i = 0; i < 4; ++i) {
                sum += static_cast<double>(kBasis[u][i]) / kBasisUnit * rows[4 * i + v];
            }
            // The basis rows are not of unit length, so each projection is divided by both norms.
            // For u = v = 0 both are 4, and the sum is scaled by 256 / 16 = 16.
            out[4 * u + v] = kScale * sum / (row_norm(u) * row_norm(v));
        }
    }
    return out;
}

} // namespace marvex::author
