/*
 * Moves player states between memory and files, and turns each refusal into text for the caller.
 * Loading and describing share read_snapshot_file, which strips padding, so both accept the same
 * files. From there load_snapshot_file restores a player, while state_info_line prints the
 * header's facts without one. A failure carries a full reason and a brief form; the command-line
 * paths put the full reason under a context line.
 */
#include "app/files/snapshot_files.hpp"

#include "app/files/exports.hpp"
#include "core/common/path_names.hpp"
#include "core/files/file_read.hpp"
#include "core/player/snapshot/snapshot_format.hpp"

#include <fmt/format.h>

namespace marvex {

Result<void, ErrorReport> save_snapshot_file(const Player& player, const std::filesystem::path& path)
{
    // The state is complete in memory before write_whole_file is entered, so the file work starts
    // with all its bytes at hand.
    return write_whole_file(path, "snapshot", player.save_state());
}

namespace {

// What a refused snapshot is, in a few words.
std::string brief(SnapshotError::Kind kind)
{
    switch (kind) {
    case SnapshotError::Kind::Empty:
        return "empty file";
    case SnapshotError::Kind::Truncated:
        return "file cut short";
    case SnapshotError::Kind::NotSnapshot:
        return "not a state";
    case SnapshotError::Kind::Version:
        return "another version's state";
    case SnapshotError::Kind::OtherDisc:
        return "another disc's state";
    case SnapshotError::Kind::NoDisc:
        return "no disc";
    case SnapshotError::Kind::Damaged:
    // These two kinds leave the switch and share the return after it, which also covers a value
    // outside the enumeration.
    case SnapshotError::Kind::BadField:
        break;
    }
    return "damaged";
}

SnapshotLoadError refused(const SnapshotError& error)
{
    return SnapshotLoadError{error.to_string(), brief(error.kind())};
}

std::string kind_name(std::uint32_t kind)
{
    switch (kind) {
    case static_cast<std::uint32_t>(ImageKind::Raw2352):
        return "raw2352";
    case static_cast<std::uint32_t>(ImageKind::Iso2048):
        return "iso2048";
    case static_cast<std::uint32_t>(ImageKind::CueTracks):
        return "cue";
    default:
        // The kind is a plain number from the file, so one that matches no known image kind is
        // shown as that number rather than refused.
        return std::to_string(kind);
    }
}

// The snapshot in the file at `path`. A state saved by the libretro core is the snapshot followed by
// zeros up to a fixed size: they are left out.
Result<std::vector<std::uint8_t>, SnapshotLoadError> read_snapshot_file(const std::filesystem::path& path)
{
    auto bytes = read_whole_file(path);
    if (!bytes) {
        return fail(SnapshotLoadError{bytes.error().message, short_file_cause(bytes.error().code)});
    }
    auto snapshot = unpad_snapshot(*bytes);
    if (!snapshot) {
        return fail(refused(snapshot.error()));
    }
    // Cutting the buffer in place avoids a second copy: 600 snapshot bytes followed by 400 zeros
    // shrink from 1,000 to 600.
    bytes->resize(snapshot->size()); // the snapshot is at the start of the file
    return std::move(*bytes);
}

} // namespace

Result<void, SnapshotLoadError> load_snapshot_file(const std::filesystem::path& path, Player& player)
{
    auto snapshot = read_snapshot_file(path);
    if (!snapshot) {
        return fail(snapshot.error());
    }
    // This is the first step that touches the player; a file that cannot be read or unpadded has
    // already returned above.
    if (auto restored = player.restore_state(*snapshot); !restored) {
        return fail(refused(restored.error()));
    }
    return {};
}

Result<std::string, ErrorReport> state_info_line(const std::filesystem::path& path)
{
    // Captures the path by reference, which is enough because the lambda is not used after this
    // function returns.
    const auto cannot = [&path](const std::string& reason) {
        return ErrorReport::wrap("read state", "cannot read snapshot " + display_path(path) + ": " + reason);
    };
    auto snapshot = read_snapshot_file(path);
    if (!snapshot) {
        return fail(cannot(snapshot.error().reason));
    }
    // No player is passed in, so the saved disc identity is reported and not compared with a
    // loaded disc.
    auto info = describe_snapshot(*snapshot);
    if (!info) {
        return fail(cannot(info.error().to_string()));
    }
    return fmt::format("state={} format={} writer={} host_frame={} disc_kind={} disc_sectors={} disc_crc={:08x}",
                       display_path(path), info->format, info->writer, info->host_frames, kind_name(info->disc.kind),
                       info->disc.sector_count, info->disc.sample_crc);
}

Result<void, ErrorReport> resume_from_snapshot(const std::filesystem::path& path, Player& player)
{
    if (auto restored = load_snapshot_file(path, player); !restored) {
        // Takes the full reason; the brief form is meant for a message over the picture.
        return fail(ErrorReport::wrap("load state",
                                      "cannot load snapshot " + display_path(path) + ": " + restored.error().reason));
    }
    return {};
}

} // namespace marvex
