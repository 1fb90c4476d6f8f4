#include "author/picture/transform.hpp"

namespace marvex::author {
namespace {

constexpr double kBasisUnit = 8192.0;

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
    constexpr double kScale = 256.0;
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
            out[4 * u + v] = kScale * sum / (row_norm(u) * row_norm(v));
        }
    }
    return out;
}

std::array<std::int32_t, 16> inverse_transform(const std::array<std::int64_t, 16>& coefficients)
{
    // |X| <= 512 * 255 * 255 < 2^25; |P| < 4 * 10703 * 2^25 < 2^41; the column sum stays below
    // 4 * 10703 * 2^41 < 2^57, well inside signed 64 bits.
    std::array<std::int64_t, 16> p{}; // p[4u + j] = sum over v of B[v][j] * X[4u + v]
    for (int u = 0; u < 4; ++u) {
        for (int j = 0; j < 4; ++j) {
            std::int64_t sum = 0;
            for (int v = 0; v < 4; ++v) {
                sum += kBasis[v][j] * coefficients[4 * u + v];
            }
            p[4 * u + j] = sum;
        }
    }
    std::array<std::int32_t, 16> out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            std::int64_t sum = 0;
            for (int u = 0; u < 4; ++u) {
                sum += kBasis[u][i] * p[4 * u + j];
            }
            out[4 * i + j] = static_cast<std::int32_t>((sum + (std::int64_t{1} << 33)) >> 34);
        }
    }
    return out;
}

} // namespace marvex::author
