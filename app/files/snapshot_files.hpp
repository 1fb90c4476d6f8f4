#pragma once
// Snapshot files: a player's state written to and read back from a file, for the headless
// --save-state/--load-state and the window's quick save and load alike.
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"
#include "core/player/player.hpp"

#include <filesystem>
#include <string>

namespace marvex {

// Writes the player's state to `path` under a temporary name first, then renames it into place.
Result<void, ErrorReport> save_snapshot_file(const Player& player, const std::filesystem::path& path);

// Why a snapshot file was not loaded.
struct SnapshotLoadError {
    std::string reason; // "the snapshot belongs to another disc", "No such file or directory"
    std::string brief;  // a few words for a message over the picture: "another disc's state"
};

// Reads `path` and restores the player from it (a state of the libretro core, the snapshot followed
// by zeros, too). A refused snapshot leaves the player exactly as it was.
Result<void, SnapshotLoadError> load_snapshot_file(const std::filesystem::path& path, Player& player);

// `--state-info`: "state={path} format={n} writer={version} host_frame={n} disc_kind={raw2352|iso2048|cue}
// disc_sectors={n} disc_crc={08x}" for a snapshot file (a libretro core's state too) that passes every
// check but the disc's; a refused one is the error "read state" above "cannot read snapshot {path}:
// {reason}".
Result<std::string, ErrorReport> state_info_line(const std::filesystem::path& path);

// `--load-state`: the player goes on from the saved host frame; a refused snapshot is the error
// "load state" above "cannot load snapshot {path}: {reason}".
Result<void, ErrorReport> resume_from_snapshot(const std::filesystem::path& path, Player& player);

} // namespace marvex
