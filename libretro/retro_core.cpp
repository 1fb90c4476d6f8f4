#include "libretro/retro_core.hpp"

#include "core/common/path_names.hpp"
#include "core/player/play_end.hpp"
#include "libretro/retro_input.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace marvex::retro {

retro_system_av_info av_info()
{
    retro_system_av_info info{};
    info.geometry.base_width = kPictureWidth;
    info.geometry.base_height = kPictureHeight;
    info.geometry.max_width = kPictureWidth;
    info.geometry.max_height = kPictureHeight;
    info.geometry.aspect_ratio = 4.0f / 3.0f;
    info.timing.fps = kHostFramesPerSecond;
    info.timing.sample_rate = kOutputSampleRate;
    return info;
}

RetroCore::RetroCore(retro_log_printf_t log) : m_log(frontend_logger("marvex", log)), m_player_log(log) {}

bool RetroCore::load(const char* path)
{
    unload();
    // Frontends hand over paths as UTF-8 on every system.
    const std::filesystem::path disc = path_from_utf8(path);
    Player fresh;
    if (auto loaded = fresh.load_disc(disc); !loaded) {
        // The same report as the program's on standard error.
        report_error(ErrorReport::wrap("load disc", loaded.error().to_string()));
        return false;
    }
    m_player = std::move(fresh);
    m_screen_shown.reset();
    m_loaded = true;
    m_log->info("Loaded {}", display_path(disc));
    return true;
}

void RetroCore::report_error(const ErrorReport& error)
{
    // The report as the program writes it on standard error, as one record of the frontend's log.
    std::string report = format_error_report(error);
    if (!report.empty() && report.back() == '\n') {
        report.pop_back();
    }
    m_log->error("{}", report);
}

void RetroCore::unload()
{
    m_player = Player{};
    m_screen_shown.reset();
    m_loaded = false;
    m_stopped = false;
}

void RetroCore::run(const FrontendCallbacks& frontend)
{
    frontend.input_poll();
    const ButtonSet held = buttons_from_pad(read_pad(frontend.input_state));
    if (m_loaded && !m_stopped) {
        m_player.set_buttons(held);
        const StopReason status = m_player.step_frame();
        if (play_ends(status, m_player.host_frames(), EndOfPlay::AtFirstStop)) {
            m_stopped = true;
            m_log->info("stop={} at host_frame {}: the last picture stays, the sound is silent", to_string(status),
                        m_player.host_frames());
        }
    }
    // Frontends keep the last picture's address to draw it again (paused, screenshots, the menu),
    // also after a restored state or a reset has changed the player's frame buffer; so the picture
    // they are handed lives in the core's own buffer, which never moves. It is copied again only
    // when the frame buffer has changed: most host frames show no new picture.
    if (m_screen_shown != m_player.frames()) {
        const std::vector<std::uint32_t>& picture = m_player.frame_buffer().pixels;
        std::copy(picture.begin(), picture.end(), m_screen.begin());
        m_screen_shown = m_player.frames();
    }
    frontend.video_refresh(m_screen.data(), kPictureWidth, kPictureHeight, kPictureWidth * sizeof(std::uint32_t));
    send_sound(frontend);
}

// The frontend may take fewer frames than offered; it is offered the rest until it takes none.
void RetroCore::send_sound(const FrontendCallbacks& frontend)
{
    const std::vector<std::int16_t> samples = m_player.take_audio_samples();
    std::size_t frames = samples.size() / 2;
    const std::int16_t* next = samples.data();
    while (frames > 0) {
        const std::size_t taken = frontend.audio_batch(next, frames);
        if (taken == 0 || taken > frames) {
            break;
        }
        frames -= taken;
        next += 2 * taken;
    }
}

// Every sample a host frame decodes goes to the frontend in the same retro_run, so between two
// host frames the player holds none.
std::size_t RetroCore::state_size() const
{
    return m_loaded ? max_snapshot_bytes(kStateQueuedFrames, 0) : 0;
}

bool RetroCore::save_state(std::span<std::uint8_t> out)
{
    if (!m_loaded) {
        report_error(ErrorReport::wrap("save state", "no disc is loaded"));
        return false;
    }
    const std::vector<std::uint8_t> snapshot = m_player.save_state();
    if (snapshot.size() > out.size()) {
        report_error(ErrorReport::wrap(
            "save state", fmt::format("the state takes {} bytes, the frontend gave {}", snapshot.size(), out.size())));
        return false;
    }
    std::copy(snapshot.begin(), snapshot.end(), out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(snapshot.size()), out.end(), std::uint8_t{0});
    return true;
}

bool RetroCore::load_state(std::span<const std::uint8_t> in)
{
    auto restored = unpad_snapshot(in).and_then(
        [this](std::span<const std::uint8_t> snapshot) { return m_player.restore_state(snapshot); });
    if (!restored) {
        report_error(ErrorReport::wrap("load state", restored.error().to_string()));
        return false;
    }
    m_screen_shown.reset();
    // The state says whether the disc had ended: a host frame that reaches the end stops there.
    m_stopped = m_player.end_reached();
    return true;
}

void RetroCore::restart()
{
    if (m_loaded) {
        m_player.restart();
        m_screen_shown.reset();
        m_stopped = false;
    }
}

} // namespace marvex::retro
