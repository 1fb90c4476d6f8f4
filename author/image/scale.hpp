#pragma once
#include "author/picture/picture_types.hpp"

namespace marvex::author {

// A rectangle of a picture in source pixels; its edges need not fall on pixel edges.
struct SourceRegion {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// `region` of `image` resampled to `width` x `height`, in linear light (sRGB decoded, filtered,
// encoded again), each axis on its own: where it shrinks, each output pixel is the average of the
// source area it covers (partly covered pixels weighted by their share), so fine detail averages
// out instead of aliasing; where it grows, linear interpolation between the two nearest pixel
// centres.
RgbImage scale_region(const RgbImage& image, const SourceRegion& region, int width, int height);

} // namespace marvex::author
