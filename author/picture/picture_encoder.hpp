#pragma once
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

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

// The chroma matrix entry used at a quality's own scale (luma's is 16): equal steps for luma and
// chroma. Red and blue each take a chroma error at 1.4 to 1.8 times its size, so in the picture a
// viewer sees, a chroma step costs about what a luma step does, and chroma samples are a quarter
// as many. When a byte budget binds, the encoder chooses the split per picture instead.
inline constexpr std::uint8_t kDefaultChromaEntry = 16;

// The matrices used at a quality's own scale: flat, luma 16 and chroma kDefaultChromaEntry.
Quantisation quantisation_for_scale(int scale);

// Encodes planes with fixed quantisation.
EncodedPicture encode_planes(const SourcePlanes& planes, const Quantisation& quantisation);

// Encodes a 248 x 216 image at the settings' quality. When that does not fit the byte budget, the
// encoder tries several splits of steps between luma and chroma, each at the finest steps that
// fit (to within 1/256), and keeps the one whose picture, as the player shows it, is closest to the source in R, G
// and B. The packet never exceeds the budget.
Result<EncodedPicture, std::string> encode_picture(const RgbImage& image, const PictureSettings& settings);

} // namespace marvex::author
