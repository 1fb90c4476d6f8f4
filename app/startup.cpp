#include "app/startup.hpp"

#include "app/check/check_run.hpp"
#include "app/files/snapshot_files.hpp"
#include "app/headless/runner.hpp"
#include "app/map/map_run.hpp"
#include "app/sdl_frontend.hpp"
#include "app/window/window_loop.hpp"
#include "core/common/log.hpp"
#include "core/common/path_names.hpp"
#include "core/player/player.hpp"
#include "platform/stop_request.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>

namespace marvex {
namespace {

// `--load-state` in window mode: the player goes on from the saved host frame. A refused snapshot is
// reported as the headless run reports it, and the window never opens.
Result<void, ErrorReport> resume_from(const std::filesystem::path& path, Player& player)
{
    if (auto restored = resume_from_snapshot(path, player); !restored) {
        return restored;
    }
    named_logger(kLogMain)->info("loaded state {}: resumed at host frame {}", display_path(path), player.host_frames());
    return {};
}

// The window mode on SDL's window and devices (the SDL layer loaded here on Linux). SIGINT and SIGTERM
// are taken over before SDL starts, so that SDL leaves them alone: the loop ends cleanly and the run
// exits with the signal's status, as a headless run does.
Result<int, ErrorReport> run_window(const Cli& cli, Player& player)
{
    const auto sdl = sdl_frontend();
    if (!sdl) {
        return fail(ErrorReport::wrap("cannot open a window", sdl.error()));
    }
    const StopRequest stop_request;
    const StopCheck stop = [&stop_request] { return stop_request.requested(); };
    const auto platform = sdl->window_platform();
    const auto devices = sdl->frontend_devices();
    return run_window_on(cli, player, *platform, *devices, system_monotonic_clock(), stop);
}

} // namespace

Result<int, ErrorReport> run(const Cli& cli)
{
    if (cli.state_info) {
        auto line = state_info_line(*cli.state_info);
        if (!line) {
            return fail(line.error());
        }
        line->push_back('\n');
        if (std::fwrite(line->data(), 1, line->size(), stdout) != line->size() || std::fflush(stdout) != 0) {
            return fail(ErrorReport::plain("cannot write the state's description to standard output"));
        }
        return 0;
    }
    if (!cli.disc) {
        return fail(ErrorReport::plain("provide a disc path (optional --headless)"));
    }
    const std::filesystem::path& disc = *cli.disc;
    if (cli.map) {
        return run_map(cli, disc);
    }
    if (cli.check) {
        return run_check(cli, disc);
    }
    if (cli.headless || cli.screenshot) {
        return run_headless(cli, disc);
    }
    if (!cli.headless_only_given.empty()) {
        named_logger(kLogMain)->warn("ignoring options that only headless runs use (add --headless): {}",
                                     fmt::join(cli.headless_only_given, ", "));
    }

    std::error_code ec;
    const auto status = std::filesystem::status(disc, ec);
    if (ec || !std::filesystem::exists(status)) {
        return fail(ErrorReport::plain("disc not found: " + display_path(disc)));
    }
    named_logger(kLogMain)->info("Loading {}", display_path(disc));

    Player player;
    if (auto loaded = player.load_disc(disc); !loaded) {
        return fail(ErrorReport::wrap("failed to load disc", loaded.error().to_string()));
    }
    if (cli.load_state) {
        if (auto restored = resume_from(*cli.load_state, player); !restored) {
            return fail(restored.error());
        }
    }
    return run_window(cli, player);
}

} // namespace marvex
