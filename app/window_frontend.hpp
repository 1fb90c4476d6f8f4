#pragma once
#include "app/cli.hpp"
#include "core/common/result.hpp"
#include "app/error.hpp"
#include "core/player/player.hpp"

namespace marvex {

// The interactive mode: opens the window and plays the loaded disc until Escape, window close, the
// end of the disc, or SIGINT / SIGTERM (on Windows Ctrl+C / Ctrl+Break). The value is the exit
// status: 0, or 130 / 143 when a signal ended the run (which still ends cleanly).
Result<int, AppError> run_window(const Cli& cli, Player& player);

} // namespace marvex
