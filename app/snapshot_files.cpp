#include "app/snapshot_files.hpp"

#include "app/export.hpp"
#include "core/content/file_read.hpp"
#include "core/player/snapshot_format.hpp"

namespace marvex {

Result<void, AppError> save_snapshot_file(const Player& player, const std::filesystem::path& path)
{
    return write_whole_file(path, "snapshot", player.save_state());
}

Result<void, std::string> load_snapshot_file(const std::filesystem::path& path, Player& player)
{
    auto bytes = read_whole_file(path);
    if (!bytes) {
        return fail(bytes.error().message);
    }
    // A state saved by the libretro core is the snapshot followed by zeros up to a fixed size.
    auto snapshot = unpad_snapshot(*bytes);
    if (!snapshot) {
        return fail(snapshot.error().to_string());
    }
    if (auto restored = player.restore_state(*snapshot); !restored) {
        return fail(restored.error().to_string());
    }
    return {};
}

} // namespace marvex
