#pragma once
#include "core/common/result.hpp"
#include "author/picture/picture_types.hpp"

#include <cstddef>
#include <string>

namespace marvex::author {

inline constexpr int kDefaultQuality = 50;

struct PictureSettings {
    // 1 (coarsest) to 100 (finest): quantiser scale 242 at 1, 16 at 50, 8 at 100.
    int quality = kDefaultQuality;
    // When nonzero, the scale is raised as far as needed for the packet to fit in this many bytes.
    std::size_t max_bytes = 0;
};

struct EncodedPicture {
    std::vector<std::uint8_t> packet; // header, 27 coded rows, end code, zero padding to a byte
    DecodedPlanes reconstruction;     // exactly what a decoder makes of `packet`
    Quantisation quantisation;
};

int scale_for_quality(int quality);

// The matrices used with a given scale: flat steps, chroma twice as coarse as luma (the eye, and
// luma PSNR, care less about chroma; the bits go to luma).
Quantisation quantisation_for_scale(int scale);

// Encodes planes with fixed quantisation.
EncodedPicture encode_planes(const SourcePlanes& planes, const Quantisation& quantisation);

// Encodes a 248 x 216 image at the settings' quality, coarser if needed to meet the byte budget.
Result<EncodedPicture, std::string> encode_picture(const RgbImage& image, const PictureSettings& settings);

} // namespace marvex::author
