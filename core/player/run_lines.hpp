#pragma once
// The lines a headless run prints, for every frontend that prints them (the program's headless run,
// the web build's node runner): one owner for their text.
#include "core/player/player.hpp"

#include <cstdint>
#include <string>

namespace marvex {

// "host_frame={host_frame} {stats_line}": the progress line printed after host frame `host_frame`.
std::string progress_line(std::uint64_t host_frame, const Player& player);
// "DONE {stats_line} audio_samples={} track_idx={} interactive={}": the run's last line.
std::string done_line(const Player& player);
// "stop={status} at host_frame {host_frames}": the warning logged when play ends by itself.
std::string stop_line(StopReason status, std::uint64_t host_frames);
// "no video frames decoded (failed={})": the error a run ends with when no picture was shown.
std::string no_frames_text(const Player& player);

} // namespace marvex
