#pragma once
#include <cstddef>
#include <span>

namespace marvex::test {

// How a stream that an audio device played (float stereo frames, its silence exact zeros) relates
// to the sound that was sent to it: the sent frames in order, stretched or shrunk by up to about
// 1 % and interrupted by silence, or with frames dropped, repeated or unknown. The played stream is
// followed block by block along the sent one, so the sent sound should not repeat itself within a
// few thousand frames (a chirp, speech or music, not a steady tone).
struct StreamComparison {
    std::size_t matched_frames = 0;   // played frames found in the sent sound where expected
    std::size_t gaps = 0;             // runs of silence inserted after the sound began
    std::size_t gap_frames = 0;       // frames in those runs
    std::size_t skipped_frames = 0;   // sent frames jumped over (dropped)
    std::size_t repeated_frames = 0;  // sent frames played again
    std::size_t unmatched_frames = 0; // played frames not found in the sent sound at all
    double sent_position = 0.0;       // sent frames the device got through
};

StreamComparison compare_streams(std::span<const float> played, std::span<const float> sent);

} // namespace marvex::test
