/*
 * Plays a disc in a host window. set_up gathers the window, sound output, key map, gamepad and
 * picture buffer into one Frontend, and run_loop carries each host frame from input through the
 * player's step to picture, sound and pacing. run_window_on does this over the platform and
 * devices it is given, while run_window supplies the SDL ones. A failure to open or update the
 * window ends the run with an AppError; having no sound output or gamepad does not.
 */
#include "app/window_frontend.hpp"

#include "app/audio_output.hpp"
#include "app/frame_pacer.hpp"
#include "app/frontend_devices.hpp"
#include "app/input.hpp"
#include "app/window.hpp"
#include "core/common/log.hpp"

#include <algorithm>
#include <array>

namespace marvex {
namespace {

// At this rate the disc plays at its own speed (75 sectors a second), so its sound keeps time with
// the audio device and the device may hold host frames back; at other rates frames keep `--fps`.
constexpr std::uint32_t kDiscSpeedFps = 30;

// Everything the loop works with, set up in the documented order.
struct Frontend {
    // Declared first and so destroyed last, after the gamepad and the sound output.
    std::unique_ptr<Window> window;
    std::optional<AudioOutput> audio;
    KeyMap keys;
    std::unique_ptr<Gamepad> gamepad;
    PresentationImage image;
};

Result<Frontend, AppError> set_up(const Cli& cli, WindowPlatform& platform, FrontendDevices& devices)
{
    // Keeps its default value in windowed mode, since only fullscreen asks the platform for the
    // screen size.
    ClientSize screen;
    if (cli.fullscreen) {
        auto size = platform.primary_screen_size();
        if (!size) {
            return fail(AppError::wrap("failed to create window", size.error()));
        }
        screen = *size;
    }
    const ClientSize size = client_size(cli, screen);
    const Resizable resizable = cli.fullscreen ? Resizable::No : Resizable::Yes;
    auto window = platform.create_window(WindowSpec{"Marvex", size, resizable});
    if (!window) {
        return fail(AppError::wrap("failed to create window", window.error()));
    }
    Frontend f;
    f.window = std::move(*window);
    // An fps of 0 counts as 1, which avoids dividing by zero; 30 gives an interval of about 33.3
    // ms.
    f.window->set_update_interval(std::chrono::duration<double>(1.0 / std::max(cli.fps, 1u)));
    if (cli.fullscreen) {
        f.window->make_topmost_at_origin();
    }
    f.audio = devices.open_audio(cli.volume, std::chrono::milliseconds(cli.audio_latency));
    named_logger(kLogMain)->info(
        "Window {}x{} fps={} volume={}  Esc=quit  Arrows  Z=A  X=B  Enter=Start  RShift=Select", size.width,
        size.height, cli.fps, static_cast<unsigned>(cli.volume));
    f.keys = build_key_map(cli.remappings);
    if (!cli.no_gamepad) {
        f.gamepad = devices.open_gamepad();
    }
    f.image.assign(kPresentationPixels, 0);
    return f;
}

Result<void, AppError> run_loop(const Cli& cli, Player& player, Frontend& f, MonotonicClock& clock)
{
    const SwapAb swap = cli.swap_ab ? SwapAb::On : SwapAb::Off;
    const bool sound_paces = std::max(cli.fps, 1u) == kDiscSpeedFps;
    FramePacer pacer(frame_duration(cli.fps));
    pacer.start(clock);
    std::uint32_t counter = 0;
    while (f.window->is_open() && !f.window->is_key_down(HostKey::Escape)) {
        // Read before the step so that the player sees this frame's input. Keyboard and gamepad
        // sets are merged, so a button counts as held when either one holds it.
        ButtonSet held = keyboard_buttons(f.keys, *f.window, swap);
        if (f.gamepad) {
            held |= f.gamepad->poll(swap);
        }
        player.set_buttons(held);
        const StopReason status = player.step_frame();
        stretch_to_presentation(player.frame_buffer(), f.image);
        if (cli.show_gamepad) {
            draw_button_overlay(f.image, held);
        }
        if (auto shown = f.window->present(f.image); !shown) {
            return fail(AppError::wrap("update window", shown.error()));
        }
        // Taken every host frame, whether sound plays or not.
        submit_samples(player.take_audio_samples(), f.audio);
        ++counter;
        // An end of disc reported before the ninth pass is ignored and the loop goes on. The check
        // stands after present and submit_samples, so the last frame's picture and sound are still
        // handed over.
        if (status == StopReason::EndOfDisc && counter >= 9) {
            named_logger(kLogMain)->info("end of disc");
            break;
        }
        // Pacing: to the end of this frame on the schedule, stretched while a slow device holds it back.
        if (sound_paces && f.audio) {
            pacer.set_speed(f.audio->frame_speed());
        }
        pacer.wait(clock);
        // At 30 fps this logs once every two seconds.
        if (counter % 60 == 0) {
            named_logger(kLogMain)->info("f{} {}", counter, player.stats_line());
        }
    }
    return {};
}

} // namespace

Result<void, AppError> run_window_on(const Cli& cli, Player& player, WindowPlatform& platform, FrontendDevices& devices,
                                     MonotonicClock& clock)
{
    auto frontend = set_up(cli, platform, devices);
    if (!frontend) {
        return fail(frontend.error());
    }
    // The error already has its context from run_loop and passes through unchanged; the exit line
    // below is logged only after a normal end.
    if (auto ran = run_loop(cli, player, *frontend, clock); !ran) {
        return ran;
    }
    named_logger(kLogMain)->info("exit {}", player.stats_line());
    return {};
}

Result<void, AppError> run_window(const Cli& cli, Player& player)
{
    // Both must outlive the call below, whose Frontend holds objects they made and is destroyed
    // when it returns.
    const auto platform = sdl_window_platform();
    const auto devices = sdl_frontend_devices();
    return run_window_on(cli, player, *platform, *devices);
}

} // namespace marvex
