#pragma once
// What the window's file hotkeys do: quick save and load in ten slots per disc, choosing the slot,
// and F12 screenshots. Each logs one line on `marvex` and returns the short message to show; a
// failure is a warning and a message, never the end of the run, and a failed load leaves the
// player as it was.
#include "app/cli/options.hpp"
#include "app/files/presentation.hpp"
#include "core/common/result.hpp"
#include "core/player/player.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace marvex {

// The user's data folder (made when missing), or why there is none; asked at the first need only.
using DataFolder = std::function<Result<std::filesystem::path, std::string>()>;

class HotkeyFiles {
public:
    // `disc` is the disc's path as given; its stem names the slot folder and the screenshots.
    // `data_folder` holds the slots and screenshots that --state-dir and --screenshot-dir do not place.
    HotkeyFiles(const Cli& cli, std::filesystem::path disc, DataFolder data_folder);

    int slot() const { return m_slot; }
    // Another disc is playing, from `disc`: its own slots from now on, starting at slot 0.
    void set_disc(std::filesystem::path disc);
    // The folder of the loaded disc's slots (made at the first quick save), or why there is none.
    Result<std::filesystem::path, std::string> slot_folder(const Player& player);
    // Writes the current slot's file; the message says where it went or that it failed.
    std::string quick_save(const Player& player);
    // Restores the player from the current slot's file; `loaded` tells whether it changed.
    std::string quick_load(Player& player, bool& loaded);
    // Moves the current slot by `step` (wrapping within 0 to 9) and says whether it holds a state.
    std::string step_slot(const Player& player, int step);
    // Writes `image` (the picture as --screenshot takes it) as a new PNG.
    std::string screenshot(const PresentationImage& image);

private:
    Result<std::filesystem::path, std::string> slot_path(const Player& player);
    // `chosen` when the command line gave it, otherwise `sub` in the user's data folder.
    Result<std::filesystem::path, std::string> folder(const std::optional<std::filesystem::path>& chosen,
                                                      const char* sub);

    std::optional<std::filesystem::path> m_state_dir;
    std::optional<std::filesystem::path> m_screenshot_dir;
    std::filesystem::path m_disc;
    DataFolder m_find_data_folder;
    std::optional<std::filesystem::path> m_data_folder; // resolved when first needed
    int m_slot = 0;
};

} // namespace marvex
