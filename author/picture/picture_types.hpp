#pragma once
#include "core/video/ak8000/picture.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace marvex::author {

// The picture geometry is the player's (see marvex::Planes and picture_syntax.hpp).
inline constexpr int kLumaWidth = Planes::kLumaWidth;
inline constexpr int kLumaHeight = Planes::kLumaHeight;
inline constexpr int kChromaWidth = Planes::kChromaWidth;
inline constexpr int kChromaHeight = Planes::kChromaHeight;
using marvex::kMacroblockColumns;
using marvex::kMacroblockRows;

// An 8-bit RGB image, row-major from the top, three bytes per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Source planes before quantisation: luma centred on 0, chroma as signed differences, in the same
// geometry as the decoded planes.
struct SourcePlanes {
    std::vector<double> luma = std::vector<double>(kLumaWidth * kLumaHeight);
    std::vector<double> cb = std::vector<double>(kChromaWidth * kChromaHeight);
    std::vector<double> cr = std::vector<double>(kChromaWidth * kChromaHeight);
};

// Planes exactly as the decoder produces them from a packet (signed 32-bit samples).
using DecodedPlanes = Planes;

// The header's quantisation: scale 1 to 255 and the two matrices in raster order.
struct Quantisation {
    std::uint8_t scale = 16;
    std::array<std::uint8_t, 16> luma{};
    std::array<std::uint8_t, 16> chroma{};
};

using Block = std::array<double, 16>;            // samples or coefficients, raster order
using LevelBlock = std::array<std::int32_t, 16>; // quantised coefficients, raster order

} // namespace marvex::author
