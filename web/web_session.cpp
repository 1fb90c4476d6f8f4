#include "web/web_session.hpp"

#include "core/common/log.hpp"
#include "core/common/path_names.hpp"
#include "core/player/play_end.hpp"
#include "core/player/run_lines.hpp"

namespace marvex::web {

bool WebSession::load(const char* path)
{
    const std::filesystem::path disc = path_from_utf8(path);
    Player fresh;
    if (auto loaded = fresh.load_disc(disc); !loaded) {
        set_error(ErrorReport::wrap("load disc", loaded.error().to_string()));
        return false;
    }
    m_player = std::move(fresh);
    m_sound.clear();
    m_error.clear();
    m_loaded = true;
    m_stopped = false;
    return true;
}

void WebSession::restart()
{
    if (m_loaded) {
        m_player.restart();
        m_sound.clear();
        m_stopped = false;
    }
}

StepResult WebSession::step(ButtonSet held)
{
    m_sound.clear();
    if (!m_loaded) {
        return StepResult::NoDisc;
    }
    if (m_stopped) {
        return StepResult::Stopped;
    }
    m_player.set_buttons(held);
    const StopReason status = m_player.step_frame();
    m_sound = m_player.take_audio_samples();
    // Like a headless run, the first host frame that is not Ok ends play; the page keeps showing
    // its last picture.
    if (play_ends(status, m_player.host_frames(), EndOfPlay::AtFirstStop)) {
        m_stopped = true;
        named_logger(kLogMain)->warn("{}", stop_line(status, m_player.host_frames()));
        return StepResult::Ended;
    }
    return StepResult::Played;
}

bool WebSession::save_state()
{
    m_state.clear();
    if (!m_loaded) {
        set_error(ErrorReport::wrap("save state", "no disc is loaded"));
        return false;
    }
    m_state = m_player.save_state();
    return true;
}

bool WebSession::load_state(std::span<const std::uint8_t> bytes, const std::string& name)
{
    if (!m_loaded) {
        set_error(ErrorReport::wrap("load state", "no disc is loaded"));
        return false;
    }
    // A state saved by the libretro core is the snapshot followed by zeros: they are left out.
    auto restored = unpad_snapshot(bytes).and_then(
        [this](std::span<const std::uint8_t> snapshot) { return m_player.restore_state(snapshot); });
    if (!restored) {
        set_error(
            ErrorReport::wrap("load state", "cannot load snapshot " + name + ": " + restored.error().to_string()));
        return false;
    }
    m_sound.clear();
    // The state says whether the disc had ended: then no host frame runs any more.
    m_stopped = m_player.end_reached();
    return true;
}

std::string WebSession::progress_line() const
{
    const std::uint64_t ran = m_player.host_frames();
    return marvex::progress_line(ran == 0 ? 0 : ran - 1, m_player);
}

std::string WebSession::done_line() const
{
    return marvex::done_line(m_player);
}

std::string WebSession::run_error() const
{
    if (m_player.frames() != 0) {
        return {};
    }
    return format_error_report(ErrorReport::plain(no_frames_text(m_player)));
}

void WebSession::set_error(const ErrorReport& report)
{
    m_error = format_error_report(report);
}

} // namespace marvex::web
