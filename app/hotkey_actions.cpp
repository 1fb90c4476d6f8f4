/*
 * Carries out the quick save, quick load, slot and screenshot hotkeys and returns a short message
 * for each, while the full reason goes to the log. Paths are built in layers: folder() picks the
 * root, slot_folder() adds the disc's own folder, and slot_path() adds the file of the current
 * slot. The disc path, slot number and looked-up data folder are shared between calls, so
 * set_disc() has to run before the first action on a new disc, or files are named after the old
 * one.
 */
#include "app/hotkey_actions.hpp"

#include "app/export.hpp"
#include "app/hotkey_files.hpp"
#include "app/image_files.hpp"
#include "app/snapshot_files.hpp"
#include "core/common/log.hpp"
#include "core/common/path_names.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>
#include <system_error>

namespace marvex {
namespace {

std::shared_ptr<spdlog::logger> log()
{
    return named_logger(kLogMain);
}

// Makes `folder` and its parents when missing.
Result<void, std::string> make_folder(const std::filesystem::path& folder)
{
    std::error_code ec;
    // A folder that already exists makes this return false but leaves `ec` clear, so `ec` is what
    // tells a failure, and repeated saves pass.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return fail("cannot create folder " + display_path(folder) + ": " + ec.message());
    }
    return {};
}

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool file_exists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

HotkeyFiles::HotkeyFiles(const Cli& cli, std::filesystem::path disc)
    : m_state_dir(cli.state_dir), m_screenshot_dir(cli.screenshot_dir), m_disc(std::move(disc))
{
}

void HotkeyFiles::set_disc(std::filesystem::path disc)
{
    m_disc = std::move(disc);
    m_slot = 0;
}

// A folder chosen by option is used as it is, without `sub`; only the default root gets it, as in
// <data folder>/states.
Result<std::filesystem::path, std::string> HotkeyFiles::folder(const std::optional<std::filesystem::path>& chosen,
                                                               const char* sub)
{
    if (chosen) {
        return *chosen;
    }
    // Looked up on first need and then kept. A failure is not kept, so the next action tries
    // again.
    if (!m_data_folder) {
        auto data = user_data_folder();
        if (!data) {
            return fail("no user data folder: " + data.error());
        }
        m_data_folder = *data;
    }
    return *m_data_folder / sub;
}

Result<std::filesystem::path, std::string> HotkeyFiles::slot_folder(const Player& player)
{
    // This test has to come first, as the lambda below dereferences the identity.
    if (!player.disc_identity()) {
        return fail(std::string("no disc is loaded"));
    }
    return folder(m_state_dir, "states").map([&](const std::filesystem::path& root) {
        return root / disc_state_folder(m_disc, *player.disc_identity());
    });
}

Result<std::filesystem::path, std::string> HotkeyFiles::slot_path(const Player& player)
{
    return slot_folder(player).map(
        [&](const std::filesystem::path& folder) { return folder / slot_file_name(m_slot); });
}

std::string HotkeyFiles::quick_save(const Player& player)
{
    auto path = slot_path(player);
    // A path error is carried into `saved`, so `*path` is read below only when there is a path.
    Result<void, std::string> saved = path ? make_folder(path->parent_path()) : fail(path.error());
    if (saved) {
        if (auto written = save_snapshot_file(player, *path); !written) {
            saved = fail(written.error().message);
        }
    }
    if (!saved) {
        log()->warn("quick save to slot {} failed: {}", m_slot, saved.error());
        return fmt::format("Save to slot {} failed", m_slot);
    }
    log()->info("saved state to slot {}: {}", m_slot, display_path(*path));
    return fmt::format("Saved slot {}", m_slot);
}

std::string HotkeyFiles::quick_load(Player& player, bool& loaded)
{
    loaded = false;
    auto path = slot_path(player);
    // Only a known path can be reported as an empty slot; a path error goes on to the failure
    // branch. `loaded` stays false in both cases.
    if (path && !file_exists(*path)) {
        log()->info("slot {} holds no state: nothing loaded", m_slot);
        return fmt::format("Slot {} is empty", m_slot);
    }
    const Result<void, std::string> restored = path ? load_snapshot_file(*path, player) : fail(path.error());
    if (!restored) {
        log()->warn("quick load from slot {} failed: {}", m_slot, restored.error());
        return fmt::format("Load from slot {} failed", m_slot);
    }
    loaded = true;
    log()->info("loaded state from slot {}: {}", m_slot, display_path(*path));
    return fmt::format("Loaded slot {}", m_slot);
}

std::string HotkeyFiles::step_slot(const Player& player, int step)
{
    // C++ % keeps the sign of the dividend, hence the second round: with a count of 10, slot 0 and
    // step -1 give -1, then 9.
    m_slot = ((m_slot + step) % kSlotCount + kSlotCount) % kSlotCount;
    auto path = slot_path(player);
    const bool holds = path && file_exists(*path);
    log()->info("slot {} selected ({})", m_slot, holds ? "holds a state" : "empty");
    return fmt::format("Slot {}: {}", m_slot, holds ? "saved state" : "empty");
}

std::string HotkeyFiles::screenshot(const PresentationImage& image)
{
    const auto dir = folder(m_screenshot_dir, "screenshots");
    Result<void, std::string> written = dir ? make_folder(*dir) : fail(dir.error());
    std::filesystem::path path;
    if (written) {
        // The name is picked after the folder is made; file_exists lets a second picture in the
        // same second get "-2" instead of replacing the first.
        path = screenshot_path(*dir, m_disc, fmt::localtime(std::time(nullptr)), file_exists);
        auto bytes = png_bytes(image);
        if (!bytes) {
            written = fail(bytes.error());
        } else if (auto saved = write_whole_file(path, "screenshot", *bytes); !saved) {
            written = fail(saved.error().message);
        }
    }
    if (!written) {
        log()->warn("screenshot failed: {}", written.error());
        return "Screenshot failed";
    }
    log()->info("screenshot saved: {}", display_path(path));
    return "Screenshot saved";
}

} // namespace marvex
