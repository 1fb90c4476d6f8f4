#pragma once
// The row decoder reading one code at a time (no grouped lookups), with the portable transform:
// the reference the decoders in use are compared with, in the tests and the differential fuzz target.
#include "core/video/structure/bit_reader.hpp"
#include "core/video/video_dsp.hpp"

#include <cstdint>

namespace marvex::test {

// The portable table with its row decoder replaced by the one-code-at-a-time reference.
const VideoDsp& reference_video_dsp();

// The 64 bits after the reader's position (fewer at the end of the data), read through the reader:
// the state the next read sees. Decoders that consume in different steps may leave different bits
// in the window past those it promises; those are never read, so comparisons use these.
std::uint64_t next_bits(BitReader reader);

} // namespace marvex::test
