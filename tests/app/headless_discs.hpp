#pragma once
// Small discs for the end-to-end runs of the headless runner, with what they must show.
#include "core/video/frame.hpp"
#include "tests/support/disc_builder.hpp"

#include <cstdint>
#include <vector>

namespace marvex::test {

// The sectors of one picture whose luma is `luma` (0 to 127 above mid-grey) everywhere, or, with
// `column_steps`, rising by `luma` in every macroblock column; no chroma.
std::vector<SectorSpec> flat_picture(int luma, bool column_steps = false);
// What the frame buffer holds once that picture is shown.
FrameBuffer flat_frame(int luma, bool column_steps = false);

// A mono 37,800 Hz sound sector whose every decoded sample is `value` (-8 to 7).
SectorSpec constant_sound(int value);
// The end-of-file sector: file 1, data, end of record and end of file.
SectorSpec end_of_file_sector();

// The statistics checksum of a frame buffer (CRC-32 of its pixels as little-endian words).
std::uint32_t frame_crc(const FrameBuffer& fb);

void append(std::vector<SectorSpec>& disc, const std::vector<SectorSpec>& more);

} // namespace marvex::test
