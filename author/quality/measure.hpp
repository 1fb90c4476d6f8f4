#pragma once
#include "author/picture/picture_types.hpp"

#include <cstdint>
#include <span>

namespace marvex::author {

// Peak signal-to-noise ratio in dB (peak 255) of the luma (0.299 R + 0.587 G + 0.114 B) of two
// images of the same size; 99 when they are identical.
double luma_psnr(const RgbImage& reference, const RgbImage& decoded);

// Sum of squared differences over every byte (R, G and B) two images share.
std::uint64_t rgb_squared_error(const RgbImage& reference, const RgbImage& decoded);

// Peak signal-to-noise ratio in dB (peak 255) over all three colour channels of two images of the
// same size, the full-colour error a viewer sees; 99 when they are identical.
double rgb_psnr(const RgbImage& reference, const RgbImage& decoded);

// Structural similarity (SSIM, Wang et al. 2004) of the luma of two images of the same size: the
// mean over every 11 x 11 window lying inside the image, weighted by a Gaussian of deviation 1.5,
// with C1 = (0.01 x 255)^2 and C2 = (0.03 x 255)^2. 1 for identical images; images smaller than
// one window count as a single window of their whole size.
double luma_ssim(const RgbImage& reference, const RgbImage& decoded);

// Signal-to-noise ratio in dB of `decoded` against `reference` over their common length; 99 when
// they are identical.
double snr_db(std::span<const std::int16_t> reference, std::span<const std::int16_t> decoded);

} // namespace marvex::author
