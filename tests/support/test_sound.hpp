#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace marvex::test {

// Continuous stereo sound that never repeats itself: a tone gliding between 200 and 600 Hz in
// each channel plus low-passed noise, at about a third of full scale. Nothing in it is silent
// and no stretch of it matches another, so a dropped or repeated piece shows when a played
// stream is followed along it. `frames` frames of 16-bit stereo at 44,100 Hz.
std::vector<std::int16_t> wandering_sound(std::size_t frames, unsigned seed = 1);

} // namespace marvex::test
