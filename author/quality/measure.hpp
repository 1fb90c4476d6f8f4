#pragma once
#include "author/picture/picture_types.hpp"

#include <cstdint>
#include <span>

namespace marvex::author {

// Peak signal-to-noise ratio in dB (peak 255) of the luma (0.299 R + 0.587 G + 0.114 B) of two
// images of the same size; 99 when they are identical.
double luma_psnr(const RgbImage& reference, const RgbImage& decoded);

// Signal-to-noise ratio in dB of `decoded` against `reference` over their common length; 99 when
// they are identical.
double snr_db(std::span<const std::int16_t> reference, std::span<const std::int16_t> decoded);

} // namespace marvex::author
