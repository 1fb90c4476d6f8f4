#pragma once
// The window frontend: set-up, one loop pass per host frame (input, hotkeys, the player's step,
// picture, sound, pacing) and its end.
#include "app/cli/options.hpp"
#include "app/timing/monotonic_clock.hpp"
#include "app/window/frontend_devices.hpp"
#include "app/window/window.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"
#include "core/player/player.hpp"
#include "platform/stop_request.hpp"

#include <functional>
#include <optional>

namespace marvex {

// Asked once per loop pass whether the user asked the program to stop (SIGINT or SIGTERM; on Windows
// Ctrl+C or Ctrl+Break); an empty one never says so.
using StopCheck = std::function<std::optional<StopSignal>()>;

// The whole window mode over any platform and devices: set-up, the loop, and its end; the loop is paced
// by `clock`. The value is the exit status: 0, or the signal's (130, 143) when `stop` ended the run.
Result<int, ErrorReport> run_window_on(const Cli& cli, Player& player, WindowPlatform& platform,
                                       FrontendDevices& devices, MonotonicClock& clock = system_monotonic_clock(),
                                       const StopCheck& stop = {});

} // namespace marvex
