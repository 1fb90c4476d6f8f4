#pragma once
#include "core/common/log.hpp"
#include "core/player/player.hpp"
#include "tests/support/disc_builder.hpp"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace marvex {

namespace test {

// Collects the messages of the player's log target as "level text" lines while it lives, from
// `lowest` up (info by default: the commands' debug lines are left out unless asked for).
class LogCapture {
public:
    explicit LogCapture(spdlog::level::level_enum lowest = spdlog::level::info)
        : m_logger(player_log()), m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096)),
          m_level(m_logger->level())
    {
        m_sink->set_pattern("%l %v");
        m_sink->set_level(lowest);
        m_logger->sinks().push_back(m_sink);
        m_logger->set_level(spdlog::level::trace);
    }
    ~LogCapture()
    {
        auto& sinks = m_logger->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
        m_logger->set_level(m_level);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const
    {
        auto lines = m_sink->last_formatted();
        for (auto& line : lines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
        }
        return lines;
    }

private:
    std::shared_ptr<spdlog::logger> m_logger;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
    spdlog::level::level_enum m_level;
};

// `count` sectors that routing drops, to be overwritten where a test needs something.
inline std::vector<SectorSpec> blank_disc(std::size_t count)
{
    return std::vector<SectorSpec>(count, blank_sector());
}

inline Player player_with(std::span<const SectorSpec> sectors)
{
    Player player;
    player.load_image(raw_image(sectors));
    return player;
}

inline Player player_with_tracks(std::span<const TrackSpec> tracks)
{
    Player player;
    player.load_image(cue_image(tracks));
    return player;
}

inline void press(Player& player, PlaydiaButton button)
{
    player.set_buttons(ButtonSet::only(button));
}

inline void release(Player& player)
{
    player.set_buttons(ButtonSet{});
}

inline constexpr const char* kFreshStats =
    "frames=0 failed=0 video_sec=0 audio_sec=0 interactive=0 waiting=false fb_crc=34eb1b8b";

} // namespace test
} // namespace marvex
