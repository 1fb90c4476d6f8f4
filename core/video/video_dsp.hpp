#pragma once
// The operations of the picture path that have versions for particular processors, as one table of
// function pointers. The portable initialiser fills every entry with portable C++; where the
// processor can run faster versions, a per-architecture initialiser (under x86/) then replaces the
// entries it has. Every version of an entry gives exactly the same output, and leaves exactly the same state,
// for the same input.
#include "core/common/result.hpp"
#include "core/video/ak8000/column_block.hpp"
#include "core/video/frame.hpp"
#include "core/video/structure/picture_syntax.hpp"

#include <cstddef>
#include <cstdint>

namespace marvex {

struct Planes;

namespace ak8000 {
struct Quantisers;
}

struct VideoDsp {
    // Decodes the 31 macroblocks of macroblock row `row` (0 to 26, its row marker already read), DC
    // predictors from 0: each block's codes, DC prediction, dequantisation and inverse transform,
    // fused in one loop with the transform built in. On failure the reader and the planes hold what
    // the row got to. The hot path of picture decoding: it is called once per row, never per block.
    using DecodeRow = Result<void, PictureError> (*)(BitReader& reader, int row, const ak8000::Quantisers& quantisers,
                                                     Planes& planes);
    // The inverse transform of one block of dequantised coefficients (any 32-bit values), as the
    // row decoder does it: `coded` has bit n set for each scan position n that a code set (the DC
    // is taken as coded either way), and the coefficients of the other positions are 0. Writes the
    // 4 x 4 samples at out, rows `stride` samples apart.
    using Transform = void (*)(const ak8000::detail::ColumnBlock& block, unsigned coded, std::int32_t* out,
                               std::ptrdiff_t stride);
    // The colour conversion's 32-bit path (see to_rgb_frame): appends the picture's R, G, B bytes to
    // `frame` two pixel rows (one chroma row) at a time; false as soon as a chroma row holds a sample
    // outside jfif::kNarrowChromaLimit, with the rows before it appended. Luma values must stay
    // below 2^30 in size (the decoder's are below 2^27).
    using ToRgbNarrow = bool (*)(const Planes& planes, RgbFrame& frame);
    // Writes `pixels` frame buffer pixels 0x00RRGGBB at out from the 3 x `pixels` bytes R, G, B at
    // rgb; reads and writes nothing beyond them.
    using RgbToPixels = void (*)(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);

    DecodeRow decode_row = nullptr;
    Transform transform = nullptr;
    ToRgbNarrow to_rgb_narrow = nullptr;
    RgbToPixels rgb_to_pixels = nullptr;
};

// Fills every entry with its portable version.
void init_video_dsp_portable(VideoDsp& dsp);

// The table of portable versions.
const VideoDsp& portable_video_dsp();

// The table the player uses: the portable versions, with those this processor has faster versions
// of replaced. Made once, on the first call.
const VideoDsp& video_dsp();

} // namespace marvex
