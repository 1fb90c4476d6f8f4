#pragma once
// When play ends: the one rule that every frontend applies to what a host frame returned.
#include "core/player/player.hpp"

#include <cstdint>

namespace marvex {

// How a frontend meets the end.
enum class EndOfPlay : std::uint8_t {
    // A run that stops by itself (a headless run, the libretro core between its frontend's frames):
    // the first host frame that does not return Ok ends play, whether the disc ended or has no stream.
    AtFirstStop,
    // A run that a user watches and closes (the window): the end of the disc ends it once at least
    // kMinimumWatchedFrames host frames have run, so that a disc that ends at once is still seen for
    // 0.3 s; a disc without a stream to play leaves the window open until the user quits.
    WhenSeen,
};

inline constexpr std::uint64_t kMinimumWatchedFrames = 9;

// Whether play ends after a host frame that returned `status`, with `frames_run` host frames run
// since play began (this one included).
constexpr bool play_ends(StopReason status, std::uint64_t frames_run, EndOfPlay rule)
{
    if (rule == EndOfPlay::AtFirstStop) {
        return status != StopReason::Ok;
    }
    return status == StopReason::EndOfDisc && frames_run >= kMinimumWatchedFrames;
}

} // namespace marvex
