#pragma once
#include <array>
#include <cstdint>

namespace marvex::ak8000::detail {

// Dequantised coefficients of one block stored column by column: entry 4v + u holds X[4u + v]
// (u the coefficient row, v the coefficient column), so that the vector transform loads each
// coefficient column as one vector. Every value a packet can produce fits in 32 bits: at most
// 16,384 x 255 x 255 < 2^31 for a DC, 512 x 255 x 255 for any other coefficient.
struct alignas(16) ColumnBlock {
    std::array<std::int32_t, 16> x{};
};

// Raster index 4u + v to its place 4v + u in a ColumnBlock.
constexpr unsigned column_index(unsigned raster)
{
    return 4 * (raster % 4) + raster / 4;
}

} // namespace marvex::ak8000::detail
