#pragma once
#include "app/cli.hpp"
#include "core/common/result.hpp"
#include "app/error.hpp"
#include "core/player/player.hpp"

namespace marvex {

// The interactive mode: opens the window and plays the loaded disc until Escape, window close or
// the end of the disc.
Result<void, AppError> run_window(const Cli& cli, Player& player);

} // namespace marvex
