#pragma once
#include "core/common/result.hpp"
#include "core/video/structure/picture_syntax.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace marvex {

struct VideoDsp; // see video_dsp.hpp

// The three decoded sample planes of one picture, row-major. Luma is centred on 0; chroma samples
// are signed differences. A successful decode writes every sample exactly once, so one `Planes`
// can be reused from picture to picture without clearing.
struct Planes {
    static constexpr int kLumaWidth = 248;
    static constexpr int kLumaHeight = 216;
    static constexpr int kChromaWidth = 124;
    static constexpr int kChromaHeight = 108;

    std::vector<std::int32_t> luma = std::vector<std::int32_t>(kLumaWidth * kLumaHeight, 0);
    std::vector<std::int32_t> cb = std::vector<std::int32_t>(kChromaWidth * kChromaHeight, 0);
    std::vector<std::int32_t> cr = std::vector<std::int32_t>(kChromaWidth * kChromaHeight, 0);
};

namespace ak8000 {

// Decodes one picture packet into caller-owned planes, with the table in use (video_dsp()). On
// failure the planes hold partial data that must not be used.
Result<void, PictureError> decode_picture(std::span<const std::uint8_t> packet, Planes& planes);

// The same with the given table's row decoder: every table gives identical planes.
Result<void, PictureError> decode_picture(std::span<const std::uint8_t> packet, Planes& planes, const VideoDsp& dsp);

// Convenience form that returns fresh planes.
Result<Planes, PictureError> decode_picture(std::span<const std::uint8_t> packet);

} // namespace ak8000

using ak8000::decode_picture;

} // namespace marvex
