#pragma once
// The two rates every frontend plays the player at.
#include "core/audio/xa_resample.hpp"

#include <cstdint>

namespace marvex {

// A host frame reads two sectors, then three: five sectors per two host frames, so the disc's 75
// sectors a second take 30 host frames.
inline constexpr std::uint32_t kHostFramesPerSecond = 30;

// The sound handed out with the host frames is the resampler's: kOutputChannels interleaved
// channels at kOutputSampleRate, whatever the disc's own rates.

} // namespace marvex
