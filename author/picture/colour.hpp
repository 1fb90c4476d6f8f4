#pragma once
#include "author/picture/picture_types.hpp"

namespace marvex::author {

// Full-range (JFIF) RGB to luma centred on 0 and signed chroma; each chroma sample is the average
// of the 2 x 2 pixels it covers. `image` must be 248 x 216.
SourcePlanes rgb_to_planes(const RgbImage& image);
// The same into `planes`, reusing its storage.
void rgb_to_planes(const RgbImage& image, SourcePlanes& planes);

// The picture a player shows: the player's own colour conversion of decoded planes.
RgbImage planes_to_rgb(const DecodedPlanes& planes);

} // namespace marvex::author
