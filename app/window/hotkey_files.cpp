/*
 * Carries out the file hotkeys as chains of steps in which the first failure skips the rest.
 * Saving and loading build the slot's path from the state folder, the disc and the current slot,
 * while screenshots use a folder of their own. Both folders come from the command line or from one
 * shared data folder, looked up when first needed. A failure travels as a pair of texts, the long
 * one for the log and the short one for the returned message.
 */
#include "app/window/hotkey_files.hpp"

#include "app/files/exports.hpp"
#include "app/files/image_files.hpp"
#include "app/files/snapshot_files.hpp"
#include "app/window/slot_names.hpp"
#include "core/common/log.hpp"
#include "core/common/path_names.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace marvex {
namespace {

std::shared_ptr<spdlog::logger> log()
{
    return named_logger(kLogMain);
}

// Why a file hotkey failed: the whole reason for the log, a few words for the message.
struct Failure {
    std::string reason;
    std::string brief;
};

// Makes `folder` and its parents when missing.
Result<void, Failure> make_folder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        const std::error_condition condition = ec.default_error_condition();
        // short_file_cause() is given an errno value, so the system's own code is first mapped to
        // its generic condition. A code with no generic counterpart is passed as EIO.
        const int code = condition.category() == std::generic_category() ? condition.value() : EIO;
        return fail(
            Failure{"cannot create folder " + display_path(folder) + ": " + ec.message(), short_file_cause(code)});
    }
    return {};
}

Failure file_failure(const ErrorReport& error)
{
    return Failure{error.message, short_file_cause(error.file_error)};
}

// A path that could not be found (no disc, no user data folder).
Failure no_path(const std::string& reason)
{
    return Failure{reason, "no data folder"};
}

} // namespace

HotkeyFiles::HotkeyFiles(const Cli& cli, std::filesystem::path disc, DataFolder data_folder)
    : m_state_dir(cli.state_dir), m_screenshot_dir(cli.screenshot_dir), m_disc(std::move(disc)),
      m_find_data_folder(std::move(data_folder))
{
}

void HotkeyFiles::set_disc(std::filesystem::path disc)
{
    m_disc = std::move(disc);
    m_slot = 0;
}

Result<std::filesystem::path, std::string> HotkeyFiles::folder(const std::optional<std::filesystem::path>& chosen,
                                                               const char* sub)
{
    // A folder from the command line is used as it stands, without `sub`, and the data folder is
    // not looked up for it.
    if (chosen) {
        return *chosen;
    }
    // Only a success is kept: after a failure the next hotkey asks again.
    if (!m_data_folder) {
        auto data = m_find_data_folder();
        if (!data) {
            return fail("no user data folder: " + data.error());
        }
        m_data_folder = *data;
    }
    return *m_data_folder / sub;
}

Result<std::filesystem::path, std::string> HotkeyFiles::slot_folder(const Player& player)
{
    // Must come before the lambda below, which dereferences the identity.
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
    // The path's error becomes the first failure here, so `*path` is read further down only when
    // there is a path.
    Result<void, Failure> saved = path ? make_folder(path->parent_path()) : fail(no_path(path.error()));
    if (saved) {
        if (auto written = save_snapshot_file(player, *path); !written) {
            saved = fail(file_failure(written.error()));
        }
    }
    if (!saved) {
        log()->warn("quick save to slot {} failed: {}", m_slot, saved.error().reason);
        return fmt::format("Save to slot {} failed: {}", m_slot, saved.error().brief);
    }
    log()->info("saved state to slot {}: {}", m_slot, display_path(*path));
    return fmt::format("Saved slot {}", m_slot);
}

std::string HotkeyFiles::quick_load(Player& player, bool& loaded)
{
    // Cleared first, so that each early return reports an unchanged player.
    loaded = false;
    auto path = slot_path(player);
    // An empty slot is an ordinary answer rather than a failure, so it is logged as information
    // and gets its own message.
    if (path && !path_exists(*path)) {
        log()->info("slot {} holds no state: nothing loaded", m_slot);
        return fmt::format("Slot {} is empty", m_slot);
    }
    Result<void, Failure> restored = path ? Result<void, Failure>{} : fail(no_path(path.error()));
    if (restored) {
        if (auto loaded_state = load_snapshot_file(*path, player); !loaded_state) {
            restored = fail(Failure{loaded_state.error().reason, loaded_state.error().brief});
        }
    }
    if (!restored) {
        log()->warn("quick load from slot {} failed: {}", m_slot, restored.error().reason);
        return fmt::format("Load from slot {} failed: {}", m_slot, restored.error().brief);
    }
    loaded = true;
    log()->info("loaded state from slot {}: {}", m_slot, display_path(*path));
    return fmt::format("Loaded slot {}", m_slot);
}

std::string HotkeyFiles::step_slot(const Player& player, int step)
{
    // The remainder of a negative number is negative in C++, hence the second addition: with ten
    // slots, stepping by -1 from slot 0 gives (-1 + 10) % 10 = 9, and by +1 from slot 9 gives 0.
    m_slot = ((m_slot + step) % kSlotCount + kSlotCount) % kSlotCount;
    auto path = slot_path(player);
    // A slot whose path cannot be worked out is shown as empty too; the reason appears once a save
    // or load is tried.
    const bool holds = path && path_exists(*path);
    log()->info("slot {} selected ({})", m_slot, holds ? "holds a state" : "empty");
    return fmt::format("Slot {}: {}", m_slot, holds ? "saved state" : "empty");
}

std::string HotkeyFiles::screenshot(const PresentationImage& image)
{
    const auto dir = folder(m_screenshot_dir, "screenshots");
    Result<void, Failure> written = dir ? make_folder(*dir) : fail(no_path(dir.error()));
    // Declared out here because the success line at the end names it.
    std::filesystem::path path;
    if (written) {
        path = screenshot_path(*dir, m_disc, fmt::localtime(std::time(nullptr)), path_exists);
        auto bytes = png_bytes(image);
        if (!bytes) {
            // An encoding failure has no file error to shorten, so its brief text is given
            // directly. The file is written only once the whole PNG is in memory.
            written = fail(Failure{bytes.error(), "cannot encode"});
        } else if (auto saved = write_whole_file(path, "screenshot", *bytes); !saved) {
            written = fail(file_failure(saved.error()));
        }
    }
    if (!written) {
        log()->warn("screenshot failed: {}", written.error().reason);
        return "Screenshot failed: " + written.error().brief;
    }
    log()->info("screenshot saved: {}", display_path(path));
    return "Screenshot saved";
}

} // namespace marvex
