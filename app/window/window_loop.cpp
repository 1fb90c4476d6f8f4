#include "app/window/window_loop.hpp"

#include "app/audio/audio_output.hpp"
#include "app/input/key_map.hpp"
#include "app/timing/frame_pacer.hpp"
#include "app/window/button_overlay.hpp"
#include "app/window/hotkey_files.hpp"
#include "app/window/hotkeys.hpp"
#include "app/window/window_geometry.hpp"
#include "core/common/log.hpp"
#include "core/common/path_names.hpp"
#include "core/player/play_end.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace marvex {
namespace {

// How long a hotkey's message stays over the picture; "Paused" stays while paused.
constexpr std::chrono::seconds kMessageTime{2};
constexpr const char* kPausedMessage = "Paused";
// Paused, the loop sleeps until an event comes, at most this long at a time.
constexpr std::chrono::milliseconds kPausedWait{250};
// Fast-forwarding, a picture is presented at most once per display refresh (60 Hz).
constexpr std::chrono::nanoseconds kRefreshInterval{1'000'000'000 / 60};
// A progress line every this many host frames of the player (two seconds of the disc)...
constexpr std::uint64_t kProgressEvery = 60;
// ...and, fast-forwarding, at most one a second, however fast the host frames run.
constexpr std::chrono::seconds kFastProgressInterval{1};

// Everything the loop works with, set up in the documented order.
struct Frontend {
    std::unique_ptr<Window> window;
    std::optional<AudioOutput> audio;
    KeyMap keys;
    std::unique_ptr<Gamepad> gamepad;
    PresentationImage image;
    std::uint32_t scale = 1; // --scale, or less when that does not fit on the screen
};

// The window to open: the screen's size in fullscreen; otherwise the largest scale up to --scale whose
// window fits in the screen's usable area (a smaller one is warned about), centred in it. Without
// that area (the platform cannot tell it) the window is as --scale asks, where the platform puts it.
Result<WindowSpec, ErrorReport> window_spec(const Cli& cli, WindowPlatform& platform, std::uint32_t& scale)
{
    WindowSpec wanted{"Marvex", {}, cli.fullscreen ? Resizable::No : Resizable::Yes, std::nullopt};
    scale = cli.scale;
    if (cli.fullscreen) {
        auto screen = platform.primary_screen_size();
        if (!screen) {
            return fail(ErrorReport::wrap("failed to create window", screen.error()));
        }
        wanted.size = client_size(cli, *screen);
        return wanted;
    }
    const auto scaled = [](std::uint32_t by) { return ClientSize{kPresentationWidth * by, kPresentationHeight * by}; };
    auto area = platform.usable_screen_area();
    if (!area) {
        named_logger(kLogMain)->debug("usable screen area unknown ({}): the window is as --scale asks", area.error());
        wanted.size = scaled(scale);
        return wanted;
    }
    scale = fitting_scale(cli.scale, area->size);
    wanted.size = scaled(scale);
    if (scale < cli.scale) {
        const ClientSize asked = scaled(cli.scale);
        named_logger(kLogMain)->warn("--scale {} makes a {}x{} window, larger than the screen's usable area of {}x{}: "
                                     "using --scale {} ({}x{})",
                                     cli.scale, asked.width, asked.height, area->size.width, area->size.height, scale,
                                     wanted.size.width, wanted.size.height);
    }
    wanted.position = centred_in(*area, wanted.size);
    return wanted;
}

Result<Frontend, ErrorReport> set_up(const Cli& cli, WindowPlatform& platform, FrontendDevices& devices)
{
    Frontend f;
    auto wanted = window_spec(cli, platform, f.scale);
    if (!wanted) {
        return fail(wanted.error());
    }
    const ClientSize size = wanted->size;
    auto window = platform.create_window(*wanted);
    if (!window) {
        return fail(ErrorReport::wrap("failed to create window", window.error()));
    }
    f.window = std::move(*window);
    if (cli.fullscreen) {
        f.window->make_topmost_at_origin();
    }
    f.audio = devices.open_audio(cli.volume, std::chrono::milliseconds(cli.audio_latency));
    f.keys = build_key_map(cli.remappings);
    // The first line is the same whatever the bindings; the next one says which keys --remap and
    // --swap-ab bound instead.
    named_logger(kLogMain)->info(
        "Window {}x{} fps={} volume={}  Esc=quit  Arrows  Z=A  X=B  Enter=Start  RShift=Select", size.width,
        size.height, cli.fps, static_cast<unsigned>(cli.volume));
    if (const auto keys = bound_keys_line(f.keys, cli.swap_ab ? SwapAb::On : SwapAb::Off)) {
        named_logger(kLogMain)->info("{}", *keys);
    }
    if (const auto off = hotkeys_off_line(cli.remappings)) {
        named_logger(kLogMain)->info("{}", *off);
    }
    if (!cli.no_gamepad) {
        f.gamepad = devices.open_gamepad();
    }
    f.image.assign(kPresentationPixels, 0);
    return f;
}

// The loop and the state that the hotkeys change: paused, fast-forwarding, the message shown.
class WindowLoop {
public:
    WindowLoop(const Cli& cli, Player& player, Frontend& f, WindowPlatform& platform, MonotonicClock& clock,
               const StopCheck& stop)
        : m_cli(cli), m_player(player), m_f(f), m_clock(clock), m_stop(stop),
          m_swap(cli.swap_ab ? SwapAb::On : SwapAb::Off), m_pacer(frame_duration(cli.fps)), m_hotkeys(cli.remappings),
          m_files(cli, cli.disc.value_or(std::filesystem::path("disc")),
                  [&platform] { return platform.user_data_folder(); })
    {
    }

    // The exit status: 0, or a stop signal's.
    Result<int, ErrorReport> run();

private:
    struct Step {
        bool ended = false; // the disc ended: leave the loop
    };

    Result<Step, ErrorReport> host_frame(bool show);
    Result<void, ErrorReport> handle(HotkeyAction action);
    Result<void, ErrorReport> toggle_pause();
    Result<void, ErrorReport> quick_load();
    Result<void, ErrorReport> play_dropped(const std::filesystem::path& disc);
    void set_fast_forward(bool on);
    Result<void, ErrorReport> show(std::string message);
    Result<void, ErrorReport> expire_message();
    Result<void, ErrorReport> present();
    void pace();
    void log_progress();
    void log_slot_folder();
    void log_audio() const;
    std::shared_ptr<spdlog::logger> log() const { return named_logger(kLogMain); }

    const Cli& m_cli;
    Player& m_player;
    Frontend& m_f;
    MonotonicClock& m_clock;
    const StopCheck& m_stop;
    SwapAb m_swap;
    FramePacer m_pacer;
    HotkeyReader m_hotkeys;
    HotkeyFiles m_files;
    std::uint32_t m_counter = 0; // loop passes that ran a host frame, for the end of play (play_ends)
    // The host frame the progress lines name: the player's own, counted from the disc's start (so
    // after a load too), one more for each loop pass that runs a host frame.
    std::uint64_t m_frame_number = 0;
    std::optional<MonotonicClock::Time> m_last_progress;
    bool m_paused = false;
    bool m_fullscreen = false;
    ButtonSet m_held; // read at the start of this loop pass
    // Paused, the buttons held in passes that ran no host frame (a tap included), and whether this
    // pass's have been seen by one: the next host frame that runs sees them all.
    ButtonSet m_unseen;
    bool m_held_seen = false;
    // Fast-forward: its own pacer when capped, when it began, host frames run, the last present.
    bool m_fast = false;
    std::optional<FramePacer> m_fast_pacer;
    MonotonicClock::Time m_fast_since{};
    std::uint64_t m_fast_frames = 0;
    MonotonicClock::Time m_last_present{};
    std::optional<MonotonicClock::Time> m_message_until;
};

Result<int, ErrorReport> WindowLoop::run()
{
    m_fullscreen = m_cli.fullscreen;
    m_frame_number = m_player.host_frames();
    log_slot_folder();
    m_pacer.start(m_clock);
    int status = 0;
    while (m_f.window->is_open() && !m_f.window->is_key_down(HostKey::Escape)) {
        if (const auto signal = m_stop ? m_stop() : std::nullopt) {
            log()->warn("stop={} at host_frame {}", signal_name(*signal), m_player.host_frames());
            status = exit_status(*signal);
            break;
        }
        const ConsoleKeys console(*m_f.window, m_hotkeys);
        m_held = keyboard_buttons(m_f.keys, console, m_swap);
        if (m_f.gamepad) {
            m_held |= m_f.gamepad->poll(m_swap);
        }
        m_held_seen = false;
        const HotkeyInput input = m_hotkeys.read(m_f.window->take_presses(), *m_f.window,
                                                 m_f.gamepad ? m_f.gamepad->hotkeys() : PadHotkeys{});
        for (const HotkeyAction action : input.pressed) {
            if (auto done = handle(action); !done) {
                return fail(done.error());
            }
        }
        for (const std::filesystem::path& disc : m_f.window->take_dropped_files()) {
            if (auto played = play_dropped(disc); !played) {
                return fail(played.error());
            }
        }
        if (auto expired = expire_message(); !expired) {
            return fail(expired.error());
        }
        if (m_paused) {
            if (!m_held_seen) {
                m_unseen |= m_held;
            }
            const auto until_expiry = m_message_until ? *m_message_until - m_clock.now() : kPausedWait;
            m_f.window->wait_events(std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(until_expiry),
                                               std::chrono::milliseconds(0), kPausedWait));
            continue;
        }
        if (input.fast_forward != m_fast) {
            set_fast_forward(input.fast_forward);
        }
        auto step = host_frame(!m_fast || m_clock.now() - m_last_present >= kRefreshInterval);
        if (!step) {
            return fail(step.error());
        }
        if (step->ended) {
            break;
        }
        pace();
    }
    if (m_fast) {
        set_fast_forward(false); // its summary line
    }
    return status;
}

// One host frame: the player steps with the buttons held now and those seen while paused since the
// last host frame (so a tap while paused is a press); the picture is presented when `show`
// (otherwise the window's events are still taken), and the sound goes to the output unless
// fast-forwarding.
Result<WindowLoop::Step, ErrorReport> WindowLoop::host_frame(bool show)
{
    ButtonSet held = m_held;
    held |= std::exchange(m_unseen, ButtonSet{});
    m_held_seen = true;
    m_player.set_buttons(held);
    const StopReason status = m_player.step_frame();
    if (show) {
        if (auto shown = present(); !shown) {
            return fail(shown.error());
        }
    } else {
        m_f.window->wait_events(std::chrono::milliseconds(0));
    }
    if (m_fast) {
        static_cast<void>(m_player.take_audio_samples()); // muted: taken and dropped
        ++m_fast_frames;
    } else {
        // Taken every host frame, whether sound plays or not.
        submit_samples(m_player.take_audio_samples(), m_f.audio);
    }
    ++m_counter;
    ++m_frame_number;
    if (play_ends(status, m_counter, EndOfPlay::WhenSeen)) {
        log()->info("end of disc");
        return Step{true};
    }
    return Step{};
}

// Pacing: to the end of this frame on the schedule, stretched while a slow device holds it back;
// fast-forwarding, only the cap's schedule (if any).
void WindowLoop::pace()
{
    if (m_fast) {
        if (m_fast_pacer) {
            m_fast_pacer->wait(m_clock);
        }
    } else {
        if (std::max(m_cli.fps, 1u) == kHostFramesPerSecond && m_f.audio) {
            m_pacer.set_speed(m_f.audio->frame_speed());
        }
        m_pacer.wait(m_clock);
    }
    log_progress();
}

// "f{N} {stats}" when host frame N (counted from the disc's start, so after a load too) is a
// multiple of 60; fast-forwarding, at most once a second.
void WindowLoop::log_progress()
{
    const std::uint64_t frame = m_frame_number;
    if (frame % kProgressEvery != 0) {
        return;
    }
    const auto now = m_clock.now();
    if (m_fast && m_last_progress && now - *m_last_progress < kFastProgressInterval) {
        return;
    }
    m_last_progress = now;
    log()->info("f{} {}", frame, m_player.stats_line());
    log_audio();
}

// Where the disc's quick saves go, so that the user can find them; a disc must be loaded to have slots.
void WindowLoop::log_slot_folder()
{
    if (!m_player.disc_identity()) {
        return;
    }
    if (auto folder = m_files.slot_folder(m_player)) {
        log()->info("quick-save slots: {}", display_path(*folder));
    } else {
        log()->warn("quick-save slots unavailable: {}", folder.error());
    }
}

// At debug level: how much sound waits for the device, and what went wrong with it so far.
void WindowLoop::log_audio() const
{
    if (!m_f.audio || !log()->should_log(spdlog::level::debug)) {
        return;
    }
    AudioQueue& queue = m_f.audio->queue();
    const AudioCounters& c = m_f.audio->counters();
    log()->debug("audio queue: {} ms, {} buffers pending, playing={} underruns={} dropped={}",
                 queue.queued_frames() * 1000 / kOutputSampleRate, queue.pending_buffers(), m_f.audio->playing(),
                 c.underruns, c.dropped_buffers);
}

// The current picture (with the button squares of --show-gamepad) presented.
Result<void, ErrorReport> WindowLoop::present()
{
    stretch_to_presentation(m_player.frame_buffer(), m_f.image);
    if (m_cli.show_gamepad) {
        draw_button_overlay(m_f.image, m_held);
    }
    if (auto shown = m_f.window->present(m_f.image); !shown) {
        return fail(ErrorReport::wrap("update window", shown.error()));
    }
    m_last_present = m_clock.now();
    return {};
}

Result<void, ErrorReport> WindowLoop::show(std::string message)
{
    m_f.window->set_message(std::move(message));
    m_message_until = m_clock.now() + kMessageTime;
    if (auto drawn = m_f.window->redraw(); !drawn) {
        return fail(ErrorReport::wrap("update window", drawn.error()));
    }
    return {};
}

Result<void, ErrorReport> WindowLoop::expire_message()
{
    if (!m_message_until || m_clock.now() < *m_message_until) {
        return {};
    }
    m_message_until.reset();
    // Paused, "Paused" is back once another message has had its time.
    m_f.window->set_message(m_paused ? kPausedMessage : std::string());
    if (auto drawn = m_f.window->redraw(); !drawn) {
        return fail(ErrorReport::wrap("update window", drawn.error()));
    }
    return {};
}

Result<void, ErrorReport> WindowLoop::handle(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::Pause:
        return toggle_pause();
    case HotkeyAction::FrameAdvance:
        if (!m_paused) {
            return {}; // only while paused
        }
        if (auto step = host_frame(true); !step) {
            return fail(step.error());
        }
        log()->info("frame advance: host frame {}", m_player.host_frames());
        return show(fmt::format("Frame {}", m_player.host_frames()));
    case HotkeyAction::FastForward:
        return {}; // held, not pressed
    case HotkeyAction::QuickSave:
        return show(m_files.quick_save(m_player));
    case HotkeyAction::QuickLoad:
        return quick_load();
    case HotkeyAction::PreviousSlot:
        return show(m_files.step_slot(m_player, -1));
    case HotkeyAction::NextSlot:
        return show(m_files.step_slot(m_player, 1));
    case HotkeyAction::Fullscreen: {
        const ClientSize windowed{kPresentationWidth * m_f.scale, kPresentationHeight * m_f.scale};
        if (auto set = m_f.window->set_fullscreen(!m_fullscreen, windowed); !set) {
            log()->warn("fullscreen {} failed: {}", m_fullscreen ? "off" : "on", set.error());
            return show("Fullscreen failed");
        }
        m_fullscreen = !m_fullscreen;
        log()->info("fullscreen {}", m_fullscreen ? "on" : "off");
        return show(m_fullscreen ? "Fullscreen on" : "Fullscreen off");
    }
    case HotkeyAction::Screenshot: {
        PresentationImage picture;
        stretch_to_presentation(m_player.frame_buffer(), picture);
        return show(m_files.screenshot(picture));
    }
    }
    return {};
}

Result<void, ErrorReport> WindowLoop::toggle_pause()
{
    if (m_fast) {
        set_fast_forward(false);
    }
    m_paused = !m_paused;
    if (m_paused) {
        if (m_f.audio) {
            m_f.audio->suspend();
        }
        log()->info("paused at host frame {}", m_player.host_frames());
        auto shown = show(kPausedMessage);
        m_message_until.reset(); // until the resume
        return shown;
    }
    if (m_f.audio) {
        m_f.audio->resume();
    }
    m_pacer.start(m_clock); // from now: no catch-up for the time paused
    log()->info("resumed at host frame {}", m_player.host_frames());
    return show("Resumed");
}

Result<void, ErrorReport> WindowLoop::quick_load()
{
    bool loaded = false;
    std::string message = m_files.quick_load(m_player, loaded);
    if (loaded) {
        // The queued sound belongs to the time before; the schedule starts from now.
        if (m_f.audio) {
            m_f.audio->flush();
        }
        m_pacer.start(m_clock);
        m_frame_number = m_player.host_frames();
        if (auto shown = present(); !shown) {
            return shown;
        }
    }
    return show(std::move(message));
}

// A file dropped onto the window: the disc in it plays from its start, as a fresh start would play
// it (its own quick-save slots, a pause ended); one that fails to load is a warning and a message,
// and the disc that was playing goes on.
Result<void, ErrorReport> WindowLoop::play_dropped(const std::filesystem::path& disc)
{
    log()->info("Loading {}", display_path(disc));
    if (auto loaded = m_player.load_disc(disc); !loaded) {
        log()->warn("failed to load disc {}: {}", display_path(disc), loaded.error().to_string());
        return show("Cannot play " + display_path(disc.filename()));
    }
    m_files.set_disc(disc);
    log_slot_folder();
    m_counter = 0;
    m_frame_number = 0;
    m_unseen = ButtonSet{};
    m_paused = false;
    if (m_f.audio) {
        m_f.audio->flush(); // the earlier disc's sound
        m_f.audio->resume();
    }
    m_pacer.start(m_clock);
    m_message_until.reset();
    m_f.window->set_message({});
    return present();
}

void WindowLoop::set_fast_forward(bool on)
{
    m_fast = on;
    const auto now = m_clock.now();
    if (on) {
        if (m_f.audio) {
            m_f.audio->flush(); // muted while held; the sound starts clean after release
        }
        m_fast_pacer.reset();
        if (m_cli.fast_forward > 0) {
            m_fast_pacer.emplace(frame_duration(m_cli.fps) / m_cli.fast_forward);
            m_fast_pacer->start(m_clock);
        }
        m_fast_since = now;
        m_fast_frames = 0;
        log()->info("fast-forward on at host frame {}", m_player.host_frames());
        static_cast<void>(show("Fast-forward"));
        return;
    }
    m_pacer.start(m_clock);
    const double seconds = std::chrono::duration<double>(now - m_fast_since).count();
    log()->info("fast-forward off: {} host frames in {:.2f} s ({:.0f} per second)", m_fast_frames, seconds,
                seconds > 0 ? static_cast<double>(m_fast_frames) / seconds : 0.0);
    m_f.window->set_message({});
    m_message_until.reset();
}

} // namespace

Result<int, ErrorReport> run_window_on(const Cli& cli, Player& player, WindowPlatform& platform,
                                       FrontendDevices& devices, MonotonicClock& clock, const StopCheck& stop)
{
    auto frontend = set_up(cli, platform, devices);
    if (!frontend) {
        return fail(frontend.error());
    }
    auto ran = WindowLoop(cli, player, *frontend, platform, clock, stop).run();
    if (!ran) {
        return fail(ran.error());
    }
    named_logger(kLogMain)->info("exit {}", player.stats_line());
    return *ran;
}

} // namespace marvex
