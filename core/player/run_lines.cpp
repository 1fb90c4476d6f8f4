#include "core/player/run_lines.hpp"

#include <fmt/format.h>

namespace marvex {

std::string progress_line(std::uint64_t host_frame, const Player& player)
{
    return fmt::format("host_frame={} {}", host_frame, player.stats_line());
}

std::string done_line(const Player& player)
{
    // The samples count from the disc's start, across a saved and resumed run too.
    return fmt::format("DONE {} audio_samples={} track_idx={} interactive={}", player.stats_line(),
                       player.audio_samples_decoded(), player.track_index(), player.interactive());
}

std::string stop_line(StopReason status, std::uint64_t host_frames)
{
    return fmt::format("stop={} at host_frame {}", to_string(status), host_frames);
}

std::string no_frames_text(const Player& player)
{
    return fmt::format("no video frames decoded (failed={})", player.failed_pictures());
}

} // namespace marvex
