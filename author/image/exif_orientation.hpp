#pragma once
#include "author/picture/picture_types.hpp"

#include <cstdint>
#include <span>

namespace marvex::author {

// EXIF's orientation tag (0x0112): how the stored pixels are turned to be shown upright.
//   1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom,
//   5 mirrored along the main diagonal (transposed), 6 turned a quarter clockwise,
//   7 mirrored along the other diagonal, 8 turned a quarter anticlockwise.
inline constexpr int kUprightOrientation = 1;

// The orientation in a JPEG APP1 segment's payload ("Exif\0\0", then a TIFF header and its first
// IFD); 1 when the payload is not EXIF, has no orientation or has one outside 1..8. Every offset
// and count is checked against the payload before it is followed.
int exif_orientation(std::span<const std::uint8_t> app1);

// `image` turned upright from orientation `orientation` (1 to 8; others leave it as it is).
RgbImage orient_upright(const RgbImage& image, int orientation);

} // namespace marvex::author
