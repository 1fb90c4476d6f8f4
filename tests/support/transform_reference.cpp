/*
 * Computes each output sample straight from all 16 coefficients with 64-bit integer sums, so
 * rounding happens once, at the end.
 */
#include "tests/support/transform_reference.hpp"

namespace marvex::test {

ak8000::SampleBlock reference_transform(const ak8000::ScaledBlock& x)
{
    static constexpr std::int64_t kB[4][4] = {
        {8192, 8192, 8192, 8192},
        {10703, 4433, -4433, -10703},
        {8192, -8192, -8192, 8192},
        {4433, -10703, 10703, -4433},
    };
    ak8000::SampleBlock out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            std::int64_t sum = 0;
            for (int u = 0; u < 4; ++u) {
                for (int v = 0; v < 4; ++v) {
                    sum += kB[u][i] * kB[v][j] * x[4 * u + v];
                }
            }
            // Adding half of 2^34 rounds to nearest. For a DC alone the factor is 8192 x 8192 =
            // 2^26, so 128 gives 1 and 127 gives 0.
            out[4 * i + j] = static_cast<std::int32_t>((sum + (std::int64_t{1} << 33)) >> 34);
        }
    }
    return out;
}

} // namespace marvex::test
