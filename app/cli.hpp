#pragma once
#include "core/common/result.hpp"
#include "core/player/buttons.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

// A keyboard key that `--remap` can name. Escape and Pause exist but can never be bound.
enum class HostKey : std::uint8_t {
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Tab,
    Backspace,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Escape,
    Pause,
};

struct Remapping {
    PlaydiaButton button = PlaydiaButton::Up;
    HostKey key = HostKey::Up;
    bool operator==(const Remapping&) const = default;
};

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
    std::vector<SaveStateAt> save_state;
    std::optional<std::filesystem::path> load_state;
    // Window hotkeys: the quick-save folder, the F12 screenshot folder (none: under the user's data
    // folder) and the fast-forward cap as a multiple of the normal rate (0: no cap).
    std::optional<std::filesystem::path> state_dir;
    std::optional<std::filesystem::path> screenshot_dir;
    std::uint32_t fast_forward = kDefaultFastForward;
    // The options given that only a headless run uses (not --screenshot, which selects one), by
    // their long names in the order of the help text.
    std::vector<std::string> headless_only_given;
};

// Why a `--remap` or `--press-at` value was refused.
struct CliValueError {
    enum class Kind : std::uint8_t {
        RemapSyntax,     // no colon in a --remap value
        UnknownButton,   // `text` is the button as given (trimmed)
        EscapeReserved,  // the key is Escape
        UnknownKey,      // `text` is the key as given (trimmed)
        PressAtSyntax,   // no colon in a --press-at value
        BadFrame,        // the frame is not a decimal number of at most 32 bits
        BadPressButton,  // not a button that --press-at can press
        SaveStateSyntax, // no colon in a --save-state value
        EmptyPath,       // nothing after the colon of a --save-state value
    };
    Kind kind;
    std::string text;

    // The text that the parser shows for the option, e.g. "unknown key 'f13'".
    std::string to_string() const;
};

// The value parsers.
Result<Remapping, CliValueError> parse_remapping(std::string_view text);
Result<PressAt, CliValueError> parse_press_at(std::string_view text);
// FRAME:PATH, split at the first colon (the path may hold more of them).
Result<SaveStateAt, CliValueError> parse_save_state(std::string_view text);

// Looks a `--remap` key name up (already trimmed and lower-cased); none when unknown.
std::optional<HostKey> host_key_from_name(std::string_view name);

// Outcome of parsing: the options, or an exit status after help/version/error output was printed.
struct ParseOutcome {
    std::optional<Cli> cli;
    int exit_status = 0;
};

// Parses argv. Help and version print to stdout (status 0); errors print the parser's message and
// a usage hint to stderr (status 2).
ParseOutcome parse_command_line(int argc, const char* const* argv);

} // namespace marvex
