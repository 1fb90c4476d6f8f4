/*
 * Widens the 248-pixel rows of a frame buffer to 288 pixels by repeating source columns, with no
 * blending of colours. The column table is built at compile time and shared by all rows.
 */
#include "app/files/presentation.hpp"

#include <array>

namespace marvex {
namespace {

// Source column of every output column: x * 248 / 288 rounded down (0, 0, 1, 2, 3, 4, 5, 6, 6, ...).
constexpr std::array<std::uint16_t, kPresentationWidth> make_column_map()
{
    std::array<std::uint16_t, kPresentationWidth> map{};
    for (int x = 0; x < kPresentationWidth; ++x) {
        // Multiplying before dividing keeps the fraction. The last column, 287, gives 71,176 / 288
        // = 247, so the lookup stays inside the source row.
        map[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(x * kPictureWidth / kPresentationWidth);
    }
    return map;
}
constexpr auto kColumnMap = make_column_map();

} // namespace

void stretch_to_presentation(const FrameBuffer& fb, PresentationImage& image)
{
    image.resize(kPresentationPixels);
    for (std::size_t y = 0; y < static_cast<std::size_t>(kPresentationHeight); ++y) {
        const std::uint32_t* src = fb.pixels.data() + y * kPictureWidth;
        std::uint32_t* dst = image.data() + y * kPresentationWidth;
        for (std::size_t x = 0; x < static_cast<std::size_t>(kPresentationWidth); ++x) {
            dst[x] = src[kColumnMap[x]];
        }
    }
}

} // namespace marvex
