#pragma once
// One disc played by the web page (or the node runner): the player, its host frames as explicit
// steps, and what goes back to JavaScript (picture, sound, snapshots, error reports in the
// program's own words).
#include "core/common/error_report.hpp"
#include "core/player/buttons.hpp"
#include "core/player/player.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marvex::web {

// What one host frame did.
enum class StepResult : int {
    Played = 0,  // the host frame ran
    Ended = 1,   // it ran and the disc ended there: the last picture stays, the sound is silent
    Stopped = 2, // the disc had ended before: nothing ran
    NoDisc = 3,  // no disc is loaded
};

class WebSession {
public:
    // Loads the disc at `path` (UTF-8) with the program's own loader. On failure the error report
    // reads as the program's, the session keeps what it had and false is returned.
    bool load(const char* path);
    bool loaded() const { return m_loaded; }
    void restart();

    // One host frame with `held` down; its sound replaces the previous frame's.
    StepResult step(ButtonSet held);

    // 248 x 216 pixels 0x00RRGGBB.
    const std::uint32_t* pixels() const { return m_player.frame_buffer().pixels.data(); }
    // The last host frame's sound, stereo interleaved at the output rate.
    const std::vector<std::int16_t>& sound() const { return m_sound; }

    // The player's snapshot in state_bytes(); false, with the error report, without a disc.
    bool save_state();
    const std::vector<std::uint8_t>& state_bytes() const { return m_state; }
    // Restores a snapshot read from the file `name`, as the program's --load-state does: a refused one
    // leaves everything as it was, with the error report.
    bool load_state(std::span<const std::uint8_t> bytes, const std::string& name);

    // "host_frame=N <stats>" for the host frame that ran last, as a headless run prints it.
    std::string progress_line() const;
    // The headless run's closing "DONE ..." line.
    std::string done_line() const;
    // The error report a headless run ends with when no picture was shown ("no video frames decoded");
    // empty otherwise.
    std::string run_error() const;

    // The last error as the program writes it on standard error ("Error: ...", a blank line,
    // "Caused by:", the causes), ending in a newline; empty when none.
    const std::string& error_text() const { return m_error; }

    const Player& player() const { return m_player; }

private:
    void set_error(const ErrorReport& report);

    Player m_player;
    std::vector<std::int16_t> m_sound;
    std::vector<std::uint8_t> m_state;
    std::string m_error;
    bool m_loaded = false;
    bool m_stopped = false;
};

} // namespace marvex::web
