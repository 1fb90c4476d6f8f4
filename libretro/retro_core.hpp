#pragma once
// One loaded disc inside a libretro frontend: the player, its host frames as retro_run calls, and
// what goes back to the frontend (picture, sound, log records).
#include "core/common/error_report.hpp"
#include "core/player/host_rates.hpp"
#include "core/player/player.hpp"
#include "libretro/retro_log.hpp"

#include <libretro.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace marvex::retro {

// Decoded pictures waiting to be shown that a save state has room for. The player shows one per host
// frame, and discs deliver them no faster, so between host frames none wait; a disc that delivers
// them faster makes them pile up without limit, and a state saved then does not fit: saving fails
// (and says so) until they have been shown.
inline constexpr std::size_t kStateQueuedFrames = 4;

// The frontend's callbacks, as it hands them over.
struct FrontendCallbacks {
    retro_environment_t environment = nullptr;
    retro_video_refresh_t video_refresh = nullptr;
    retro_audio_sample_batch_t audio_batch = nullptr;
    retro_input_poll_t input_poll = nullptr;
    retro_input_state_t input_state = nullptr;
};

// 248 x 216 frames shown at 4:3, 30 frames per second, 44,100 Hz stereo.
retro_system_av_info av_info();

// Everything between retro_init and retro_deinit.
class RetroCore {
public:
    explicit RetroCore(retro_log_printf_t log);

    // Loads the disc at `path` with the program's own loader. On failure the log gets the
    // command line's error report and nothing is loaded.
    bool load(const char* path);
    void unload();
    // The error report, as the program writes it, as one record of the frontend's log.
    void report_error(const ErrorReport& error);
    bool loaded() const { return m_loaded; }

    // One host frame: input, step, picture, sound. After the end of the disc the last picture
    // stays and no sound comes.
    void run(const FrontendCallbacks& frontend);
    // Back to the start of the disc, as a fresh load.
    void restart();

    // The size of every save state of a loaded disc (0 without one): the largest snapshot the
    // player can hold between two host frames. Constant, so that frontends allocate once.
    std::size_t state_size() const;
    // Writes the player's snapshot at the start of `out`, zeros after it. False, with a log
    // record, when no disc is loaded or the snapshot does not fit.
    bool save_state(std::span<std::uint8_t> out);
    // Restores a snapshot that `save_state` wrote (zeros after it allowed). A refused one is
    // logged with its reason and changes nothing.
    bool load_state(std::span<const std::uint8_t> in);

    const Player& player() const { return m_player; }

private:
    void send_sound(const FrontendCallbacks& frontend);

    std::shared_ptr<spdlog::logger> m_log;
    PlayerLogRoute m_player_log;
    Player m_player;
    std::vector<std::uint32_t> m_screen = std::vector<std::uint32_t>(kPicturePixels, 0); // handed to the frontend
    // The player's count of pictures shown when m_screen was copied from its frame buffer; none
    // when a load, reset or restored state may have changed the frame buffer since.
    std::optional<std::uint64_t> m_screen_shown;
    bool m_loaded = false;
    bool m_stopped = false; // the disc ended: no more steps
};

} // namespace marvex::retro
