#pragma once
// Snapshot files: a player's state written to and read back from a file, for the headless
// --save-state/--load-state and the window's quick save and load alike.
#include "app/error.hpp"
#include "core/common/result.hpp"
#include "core/player/player.hpp"

#include <filesystem>
#include <string>

namespace marvex {

// Writes the player's state to `path` under a temporary name first, then renames it into place.
Result<void, AppError> save_snapshot_file(const Player& player, const std::filesystem::path& path);

// Reads `path` and restores the player from it. The error is the reason alone (the file cannot be
// read, or the snapshot is damaged or belongs to another disc); a refused snapshot leaves the
// player exactly as it was.
Result<void, std::string> load_snapshot_file(const std::filesystem::path& path, Player& player);

} // namespace marvex
