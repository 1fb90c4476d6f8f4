#pragma once
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace marvex::author {

// How a picture of another shape becomes the disc's 248 x 216, which a player shows at 4:3.
enum class FitMode : std::uint8_t {
    Crop,    // the middle of the picture, cut to 4:3, fills the frame
    Pad,     // the whole picture, letterboxed (or pillarboxed) on a plain colour
    Stretch, // the whole picture, squeezed or stretched to 4:3
};

struct FitSettings {
    FitMode mode = FitMode::Crop;
    std::array<std::uint8_t, 3> pad{0, 0, 0}; // sRGB, for Pad
};

// The text form, in scripts and on the command line: "crop", "stretch", "pad" (on black) or
// "pad #RRGGBB".
inline constexpr const char* kFitForms = "\"crop\", \"pad\", \"pad #RRGGBB\" or \"stretch\"";
Result<FitSettings, std::string> parse_fit(std::string_view text);

// `image` as the disc's 248 x 216 picture. Its pixels are taken as square, so a 4:3 photo fills
// the frame in every mode; a picture that is already 248 x 216 is the disc's own pixels and is kept
// exactly as it is. Scaling is scale_region's (linear light, area averaging when shrinking).
RgbImage fit_to_picture(const RgbImage& image, const FitSettings& fit);

} // namespace marvex::author
