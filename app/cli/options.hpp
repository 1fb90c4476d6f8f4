#pragma once
#include "app/input/keys.hpp"
#include "core/common/result.hpp"
#include "core/player/buttons.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

struct PressAt {
    std::uint32_t frame = 0;
    ButtonSet buttons; // exactly one button set
    bool operator==(const PressAt&) const = default;
};

// `--save-state FRAME:PATH`: the snapshot written after host frame `frame` has run.
struct SaveStateAt {
    std::uint32_t frame = 0;
    std::filesystem::path path;
    bool operator==(const SaveStateAt&) const = default;
};

// `--audio-latency`: milliseconds of sound queued ahead of the audio device.
inline constexpr std::uint32_t kDefaultAudioLatencyMs = 100;
inline constexpr std::uint32_t kMinAudioLatencyMs = 20;
inline constexpr std::uint32_t kMaxAudioLatencyMs = 250;

// `--fast-forward`: at most this many times the normal host frame rate; by default 8, so that a
// short tap of Tab moves a disc on by seconds, not by minutes (0 lifts the cap).
inline constexpr std::uint32_t kMaxFastForward = 100;
inline constexpr std::uint32_t kDefaultFastForward = 8;

// `--map-format`: how `--map` prints the disc's map.
enum class MapFormat : std::uint8_t {
    Json,
    Dot,
};

// `--check-format`: how `--check` prints its report.
enum class CheckFormat : std::uint8_t {
    Text,
    Json,
};

// Every option of the command line, validated.
struct Cli {
    std::optional<std::filesystem::path> disc;
    std::uint32_t scale = 1;
    bool fullscreen = false;
    std::uint32_t fps = 30;
    std::uint8_t volume = 100;
    std::uint32_t audio_latency = kDefaultAudioLatencyMs;
    std::vector<Remapping> remappings;
    bool swap_ab = false;
    bool no_gamepad = false;
    bool show_gamepad = false;
    bool debug_logging = false;
    bool headless = false;
    std::uint32_t frames = 180;
    std::optional<std::filesystem::path> screenshot;
    std::uint32_t screenshot_frames = 30;
    std::optional<std::uint32_t> dump_every;
    std::filesystem::path dump_dir = "tmp/out";
    std::vector<PressAt> press_at;
    std::optional<std::filesystem::path> export_wav;
    std::optional<std::filesystem::path> export_y4m;
    bool map = false; // print the disc's map instead of playing
    MapFormat map_format = MapFormat::Json;
    bool check = false; // check the disc's sectors and files instead of playing
    CheckFormat check_format = CheckFormat::Text;
    std::optional<std::filesystem::path> dat; // the reference list that --check compares with
    std::vector<SaveStateAt> save_state;
    std::optional<std::filesystem::path> load_state;
    // Print what this state file says of itself instead of playing; no disc is needed.
    std::optional<std::filesystem::path> state_info;
    // Window hotkeys: the quick-save folder, the F12 screenshot folder (none: under the user's data
    // folder) and the fast-forward cap as a multiple of the normal rate (0: no cap).
    std::optional<std::filesystem::path> state_dir;
    std::optional<std::filesystem::path> screenshot_dir;
    std::uint32_t fast_forward = kDefaultFastForward;
    // The options given that only a headless run uses (not --screenshot, which selects one), by
    // their long names in the order of the help text.
    std::vector<std::string> headless_only_given;
};

} // namespace marvex
