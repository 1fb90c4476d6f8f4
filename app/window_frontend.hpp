#pragma once
#include "cli.hpp"
#include "common/result.hpp"
#include "error.hpp"
#include "player/player.hpp"

namespace marvex {

// The interactive mode: opens the window and plays the loaded disc until Escape, window close or
// the end of the disc.
Result<void, AppError> run_window(const Cli& cli, Player& player);

} // namespace marvex
