#pragma once
#include "author/picture/picture_types.hpp"

namespace marvex::author {

// Fits each chroma sample to the 2 x 2 pixels it covers as the player shows them: the player repeats
// a chroma sample over its four pixels and converts with the full-range matrix, clamping each
// channel to 0..255. Given the luma the player will show (`luma`, centred on 0: the source's, or
// the decoded planes'), each (Cb, Cr) pair of `planes` is moved from where it is (the four pixels'
// average, the least-squares choice for a repeated sample when nothing clamps) to the pair whose
// converted pixels are closest to `image` in the sum of squared R, G and B differences: it takes
// up the mean luma error of its four pixels, and where channels clamp it is fitted on the others.
// Samples stay within -128..128, the source's own chroma range.
void fit_chroma(const RgbImage& image, const std::vector<double>& luma, SourcePlanes& planes);
void fit_chroma(const RgbImage& image, const std::vector<std::int32_t>& luma, SourcePlanes& planes);

} // namespace marvex::author
