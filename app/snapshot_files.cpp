#include "app/snapshot_files.hpp"

#include "app/export.hpp"
#include "core/content/file_read.hpp"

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
    if (auto restored = player.restore_state(*bytes); !restored) {
        return fail(restored.error().to_string());
    }
    return {};
}

} // namespace marvex
