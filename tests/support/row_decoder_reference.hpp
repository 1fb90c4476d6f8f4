#pragma once
// The row decoder reading one code at a time (no grouped lookups), with the portable transform:
// the reference the decoders in use are compared with, in the tests and the differential fuzz target.
#include "core/video/video_dsp.hpp"

namespace marvex::test {

// The portable table with its row decoder replaced by the one-code-at-a-time reference.
const VideoDsp& reference_video_dsp();

} // namespace marvex::test
