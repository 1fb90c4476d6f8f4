// The command-line parser: CLI11 declares the options and generates help and usage; every value
// is taken as text and checked here, so numbers are strictly decimal and the messages are ours.
#include "app/cli/parse.hpp"

#include "app/cli/values.hpp"

#include "core/common/ascii_text.hpp"
#include "core/common/path_names.hpp"
#include "core/common/utf8_text.hpp"
#include "core/common/version.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <limits>

namespace marvex {
namespace {

// Shown under error messages only; the text of --help, usage included, comes from CLI11.
constexpr const char* kUsage = "Usage: marvex [OPTIONS] [DISC]";

// The raw text of every option that takes a value.
struct RawValues {
    // These fields don't tell whether an option was given, so the code below asks CLI11's count()
    // for that before it reads them.
    std::string disc;
    std::string scale;
    std::string fps;
    std::string volume;
    std::string audio_latency;
    std::vector<std::string> remaps;
    std::string frames;
    std::string screenshot;
    std::string screenshot_frames;
    std::string dump_every;
    std::string dump_dir;
    std::vector<std::string> press_at;
    std::string export_wav;
    std::string export_y4m;
    std::string map_format;
    std::string check_format;
    std::string dat;
    std::vector<std::string> save_state;
    std::string load_state;
    std::string state_info;
    std::string state_dir;
    std::string screenshot_dir;
    std::string fast_forward;
};

// Holds the message without the "error: " prefix, which report_error adds.
struct OptionError {
    std::string message;
};

// For example "invalid value '9' for '--scale <SCALE>': 9 is not in 1..=8".
std::string invalid_value(const std::string& value, std::string_view option, std::string_view reason)
{
    return fmt::format("invalid value '{}' for '{}': {}", value, option, reason);
}

// Converts one numeric option's text, checking the range; `option` is shown as "--scale <SCALE>".
std::optional<OptionError> read_number(const CLI::Option* opt, const std::string& text, std::string_view option,
                                       std::uint64_t min, std::uint64_t max, std::uint64_t& out)
{
    // An option that was not given leaves `out` as the caller set it, which is how the default
    // survives.
    if (opt->count() == 0) {
        return std::nullopt;
    }
    // One leading plus is skipped for the digit check, so "+" alone counts as empty, while "-5"
    // and "++5" fail in the loop below. The messages still quote the text as typed.
    const std::string_view digits = (!text.empty() && text.front() == '+') ? std::string_view(text).substr(1) : text;
    if (digits.empty()) {
        return OptionError{invalid_value(text, option, "cannot parse integer from empty string")};
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return OptionError{invalid_value(text, option, "invalid digit found in string")};
        }
    }
    // The loop above has already refused anything but digits, so a missing value is reported below
    // as a number above `max`, not as bad syntax.
    const std::optional<std::uint64_t> value = parse_decimal(text, max);
    if (!value) {
        // A `max` of u32max marks an option with no narrower limit of its own, so the message
        // speaks of the type: --fps 4294967296 is "too large", while --volume 101 "is not in
        // 0..=100".
        if (max == std::numeric_limits<std::uint32_t>::max()) {
            return OptionError{invalid_value(text, option, "number too large to fit in target type")};
        }
        return OptionError{invalid_value(text, option, fmt::format("{} is not in {}..={}", text, min, max))};
    }
    // Only the lower bound is left to check here. It matters for options whose minimum is above
    // zero: --scale 0 is refused with "0 is not in 1..=8".
    if (*value < min) {
        return OptionError{invalid_value(text, option, fmt::format("{} is not in {}..={}", *value, min, max))};
    }
    out = *value;
    return std::nullopt;
}

// Must run before app.parse. Flags are bound straight to `cli`, while options with a value are
// bound to `raw` for the later checks, so both objects have to outlive the parse. default_str only
// sets what the help shows; the real defaults are the initialisers in Cli, and the two have to be
// changed together.
void add_options(CLI::App& app, Cli& cli, RawValues& raw)
{
    app.add_option("DISC", raw.disc, "Path to .cue / .zip (preferred) or raw .bin/.iso")->type_name("<DISC>");
    app.add_option("-s,--scale", raw.scale, "Window scale factor (4:3 presentation is 288x216)")
        ->type_name("<SCALE>")
        ->default_str("1");
    app.add_flag("-f,--fullscreen", cli.fullscreen, "Run in fullscreen mode");
    app.add_option("--fps", raw.fps, "Target FPS for the window frontend")->type_name("<FPS>")->default_str("30");
    app.add_option("-v,--volume", raw.volume, "Master audio volume (0-100)")->type_name("<VOLUME>")->default_str("100");
    app.add_option("--audio-latency", raw.audio_latency,
                   fmt::format("Milliseconds of sound queued ahead of the audio device ({}-{})", kMinAudioLatencyMs,
                               kMaxAudioLatencyMs))
        ->type_name("<MS>")
        ->default_str(std::to_string(kDefaultAudioLatencyMs));
    // A vector option would otherwise go on taking the arguments after it. With
    // allow_extra_args(false) each --remap takes one value, so in "--remap a:z game.cue" the last
    // word is still the disc. TakeAll keeps the values of repeated options. --press-at and
    // --save-state are set up the same way.
    app.add_option("--remap", raw.remaps, "Remap a Playdia button using BUTTON:KEY syntax")
        ->type_name("<BUTTON:KEY>")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--swap-ab", cli.swap_ab, "Swap the emulated A and B buttons");
    app.add_flag("--no-gamepad", cli.no_gamepad, "Disable physical gamepad input (keyboard remains available)");
    app.add_flag("--show-gamepad", cli.show_gamepad, "Show the current Playdia button state over the game frame");
    app.add_flag("--debug-logging", cli.debug_logging, "Enable emulator debug logging");
    app.add_flag("--headless", cli.headless, "Run without opening a window");
    app.add_option("--frames", raw.frames, "Number of frames to run in headless mode")
        ->type_name("<FRAMES>")
        ->default_str("180");
    app.add_option("-S,--screenshot", raw.screenshot, "Take a screenshot after N frames and exit (saves as PNG)")
        ->type_name("<PATH>");
    app.add_option("--screenshot-frames", raw.screenshot_frames, "Number of frames to run before taking screenshot")
        ->type_name("<SCREENSHOT_FRAMES>")
        ->default_str("30");
    app.add_option("--dump-every", raw.dump_every, "Dump every Nth decoded frame as PPM into this directory (headless)")
        ->type_name("<DUMP_EVERY>");
    app.add_option("--dump-dir", raw.dump_dir, "Directory for periodic dumps (with --dump-every)")
        ->type_name("<DUMP_DIR>")
        ->default_str("tmp/out");
    app.add_option("--press-at", raw.press_at, "Press a button at a host frame, e.g. --press-at 120:a (headless)")
        ->type_name("<PRESS_AT>")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--export-wav", raw.export_wav,
                   "Write the run's sound as a 16-bit stereo 44100 Hz WAV file (headless)")
        ->type_name("<PATH>");
    app.add_option("--export-y4m", raw.export_y4m,
                   "Write one picture per host frame as a 30 fps YUV4MPEG2 video, 248x216 4:4:4, "
                   "full-range BT.601 (JFIF) colour, 36:31 pixels for a 4:3 picture (headless)")
        ->type_name("<PATH>");
    // The pointer is kept for needs(map) below: --map-format without --map then fails inside
    // app.parse, before convert_values sees its text.
    CLI::Option* map = app.add_flag(
        "--map", cli.map, "Print the disc's map (commands, segments, branches, time-outs) instead of playing it");
    app.add_option("--map-format", raw.map_format, "How --map prints the map: json, or dot for Graphviz")
        ->type_name("<FORMAT>")
        ->default_str("json")
        ->needs(map);
    // Kept for the same reason as `map`; both --check-format and --dat depend on this flag.
    CLI::Option* check = app.add_flag("--check", cli.check,
                                      "Check the disc instead of playing it: every sector's sync, header, "
                                      "subheader, EDC and ECC, and each track file's size, CRC-32, MD5 and SHA-1 "
                                      "(exit status 3 when a sector fails or a file does not match --dat)");
    app.add_option("--check-format", raw.check_format, "How --check reports: text, or json")
        ->type_name("<FORMAT>")
        ->default_str("text")
        ->needs(check);
    app.add_option("--dat", raw.dat, "Compare the track files with a Logiqx XML DAT file of reference dumps (--check)")
        ->type_name("<FILE>")
        ->needs(check);
    app.add_option("--save-state", raw.save_state,
                   "Save the player's state to PATH after host frame FRAME has run, e.g. --save-state 300:a.state "
                   "(headless; repeatable)")
        ->type_name("<FRAME:PATH>")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--load-state", raw.load_state,
                   "Resume from a state saved with --save-state (or a quick save) of the same disc; host frames "
                   "go on from the saved one")
        ->type_name("<PATH>");
    app.add_option("--state-info", raw.state_info,
                   "Print what a state file says of itself (its disc, host frame, the marvex version that saved "
                   "it and its format version) without loading a disc")
        ->type_name("<PATH>");
    app.add_option("--state-dir", raw.state_dir,
                   "Folder for the window's quick-save slots (F5/F9), one sub-folder per disc (default: states/ "
                   "in the user's data folder)")
        ->type_name("<DIR>");
    app.add_option("--screenshot-dir", raw.screenshot_dir,
                   "Folder for the window's F12 screenshots (default: screenshots/ in the user's data folder)")
        ->type_name("<DIR>");
    app.add_option("--fast-forward", raw.fast_forward,
                   fmt::format("Fast-forward (Tab held) speed cap as a multiple of --fps, 0 for no cap (0-{})",
                               kMaxFastForward))
        ->type_name("<N>")
        ->default_str(std::to_string(kDefaultFastForward));
}

// Turns the raw texts into `cli`; the first invalid value is returned as an error.
std::optional<OptionError> convert_values(const CLI::App& app, const RawValues& raw, Cli& cli)
{
    // This is also the value that read_number compares `max` with to choose its message, so
    // options without a tighter limit should pass it unchanged.
    constexpr std::uint64_t u32max = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    // Lets one 64-bit reader serve fields of different widths. The cast back loses nothing as long
    // as `max` fits the field, as 100 does for the 8-bit volume; a new call has to keep to that.
    const auto number = [&](const char* name, const std::string& text, const char* shown, std::uint64_t min,
                            std::uint64_t max, auto& field) -> std::optional<OptionError> {
        // Loads the field's current value first, because the line after the read stores `value`
        // back in every case. Without --volume, 100 goes in, read_number returns early and 100 is
        // written back. A refused text also leaves the field as it was.
        value = field;
        auto error = read_number(app.get_option(name), text, shown, min, max, value);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
        return error;
    };
    // The checks run in this fixed order and stop at the first failure, whatever the order on the
    // command line: "--fps x --scale 9" reports --scale. On an error `cli` is only partly filled,
    // and the caller drops it.
    if (auto e = number("--scale", raw.scale, "--scale <SCALE>", 1, 8, cli.scale)) {
        return e;
    }
    if (auto e = number("--fps", raw.fps, "--fps <FPS>", 0, u32max, cli.fps)) {
        return e;
    }
    if (auto e = number("--volume", raw.volume, "--volume <VOLUME>", 0, 100, cli.volume)) {
        return e;
    }
    if (auto e = number("--audio-latency", raw.audio_latency, "--audio-latency <MS>", kMinAudioLatencyMs,
                        kMaxAudioLatencyMs, cli.audio_latency)) {
        return e;
    }
    if (auto e = number("--frames", raw.frames, "--frames <FRAMES>", 0, u32max, cli.frames)) {
        return e;
    }
    if (auto e = number("--screenshot-frames", raw.screenshot_frames, "--screenshot-frames <SCREENSHOT_FRAMES>", 0,
                        u32max, cli.screenshot_frames)) {
        return e;
    }
    if (auto e =
            number("--fast-forward", raw.fast_forward, "--fast-forward <N>", 0, kMaxFastForward, cli.fast_forward)) {
        return e;
    }
    // dump_every is an optional, so it is set only when the option was given. That keeps
    // "--dump-every 0", which holds 0, apart from no option at all.
    if (app.get_option("--dump-every")->count() > 0) {
        std::uint32_t every = 0;
        if (auto e = number("--dump-every", raw.dump_every, "--dump-every <DUMP_EVERY>", 0, u32max, every)) {
            return e;
        }
        cli.dump_every = every;
    }
    // Without the count check, the unset text of an option that was not given would be refused as
    // an unknown format. The comparison is exact, so "JSON" is refused; "json" just keeps the
    // default.
    if (app.get_option("--map-format")->count() > 0) {
        if (raw.map_format == "dot") {
            cli.map_format = MapFormat::Dot;
        } else if (raw.map_format != "json") {
            return OptionError{invalid_value(raw.map_format, "--map-format <FORMAT>", "expected json or dot")};
        }
    }
    // Each of the two replaces playing the disc, so they exclude each other. A bad --map-format
    // value is reported before this clash, a bad --check-format value after it.
    if (cli.check && cli.map) {
        return OptionError{"--check cannot be used with --map"};
    }
    if (app.get_option("--check-format")->count() > 0) {
        if (raw.check_format == "json") {
            cli.check_format = CheckFormat::Json;
        } else if (raw.check_format != "text") {
            return OptionError{invalid_value(raw.check_format, "--check-format <FORMAT>", "expected text or json")};
        }
    }
    for (const std::string& text : raw.remaps) {
        // Checked before parsing, because the errors further down quote the value; this message
        // leaves it out, so the malformed bytes are not printed.
        if (!is_valid_utf8(text)) {
            return OptionError{"invalid UTF-8 in the value of '--remap <BUTTON:KEY>'"};
        }
        auto parsed = parse_remapping(text);
        if (!parsed) {
            return OptionError{invalid_value(text, "--remap <BUTTON:KEY>", parsed.error().to_string())};
        }
        // Entries are kept in the order given, and repeated buttons or keys are not merged or
        // refused here.
        cli.remappings.push_back(*parsed);
    }
    for (const std::string& text : raw.press_at) {
        if (!is_valid_utf8(text)) {
            return OptionError{"invalid UTF-8 in the value of '--press-at <PRESS_AT>'"};
        }
        auto parsed = parse_press_at(text);
        if (!parsed) {
            return OptionError{invalid_value(text, "--press-at <PRESS_AT>", parsed.error().to_string())};
        }
        cli.press_at.push_back(*parsed);
    }
    // Unlike the two lists above, these values get no UTF-8 check of their own before
    // parse_save_state, as they carry a file path.
    for (const std::string& text : raw.save_state) {
        auto parsed = parse_save_state(text);
        if (!parsed) {
            return OptionError{invalid_value(text, "--save-state <FRAME:PATH>", parsed.error().to_string())};
        }
        cli.save_state.push_back(*parsed);
    }
    return std::nullopt;
}

// Runs after convert_values has succeeded and has no failure to report: whether a file or folder
// exists is not looked at here.
void assign_paths(const CLI::App& app, const RawValues& raw, Cli& cli)
{
    // get_option throws for a name that was not declared, and this code runs outside the try block
    // of parse_command_line. So a name used here has to match one in add_options exactly.
    const auto given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    if (given("DISC")) {
        cli.disc = path_from_utf8(raw.disc);
    }
    if (given("--screenshot")) {
        cli.screenshot = path_from_utf8(raw.screenshot);
    }
    // dump_dir is a plain path with a default, not an optional, so without this check "tmp/out"
    // would be overwritten.
    if (given("--dump-dir")) {
        cli.dump_dir = path_from_utf8(raw.dump_dir);
    }
    if (given("--export-wav")) {
        cli.export_wav = path_from_utf8(raw.export_wav);
    }
    if (given("--export-y4m")) {
        cli.export_y4m = path_from_utf8(raw.export_y4m);
    }
    if (given("--load-state")) {
        cli.load_state = path_from_utf8(raw.load_state);
    }
    if (given("--state-info")) {
        cli.state_info = path_from_utf8(raw.state_info);
    }
    if (given("--dat")) {
        cli.dat = path_from_utf8(raw.dat);
    }
    if (given("--state-dir")) {
        cli.state_dir = path_from_utf8(raw.state_dir);
    }
    if (given("--screenshot-dir")) {
        cli.screenshot_dir = path_from_utf8(raw.screenshot_dir);
    }
    // Only records the names; nothing here refuses them in a windowed run. "--press-at 5:a
    // --frames 10" gives "--frames", "--press-at", since the order is that of this list. A new
    // option that only headless runs use has to be added here as well as in add_options.
    for (const char* name : {"--frames", "--screenshot-frames", "--dump-every", "--dump-dir", "--press-at",
                             "--export-wav", "--export-y4m", "--save-state"}) {
        if (given(name)) {
            cli.headless_only_given.emplace_back(name);
        }
    }
}

// Returns the exit status so that callers can print and build their ParseOutcome in one
// expression. The message can quote what the user typed, so it is passed as an argument and not as
// the format, and a "%" in it prints as it is.
int report_error(const std::string& message)
{
    std::fprintf(stderr, "error: %s\n\n%s\n\nFor more information, try '--help'.\n", message.c_str(), kUsage);
    return 2;
}

} // namespace

ParseOutcome parse_command_line(int argc, const char* const* argv)
{
    CLI::App app{"Playdia standalone emulator (HLE disc player)", "marvex"};
    // "/x" is a path on every system, never an option (CLI11 would take it as one on Windows).
    app.allow_windows_style_options(false);
    // CLI11 hands this text back as what() of the CallForVersion exception caught below.
    app.set_version_flag("-V,--version", std::string("marvex ") + marvex_version(), "Print version");
    app.set_help_flag("-h,--help", "Print help");
    app.get_formatter()->column_width(40);
    app.footer("Window keys: P or Pause pause, N frame advance (paused), Tab fast-forward (held), F5/F9 quick "
               "save/load, F6/F7 slot, F11 or Alt+Enter fullscreen, F12 screenshot, Esc quit.\n"
               "Exit status: 0 success, 1 error, 2 command-line error, 3 --check found a failing sector or a file "
               "that does not match the DAT.\n"
               "Environment: SPDLOG_LEVEL (log filter, e.g. debug or marvex=debug), MARVEX_LOG_STYLE "
               "(auto, always, never), NO_COLOR, SDL_GAMECONTROLLERCONFIG (extra gamepad mappings).");

    Cli cli;
    RawValues raw;
    // The order of the steps matters: add_options binds the variables, app.parse fills them,
    // convert_values checks the texts, and assign_paths copies the paths last.
    add_options(app, cli, raw);
    // CLI11 reports help and version by throwing, and both exceptions derive from ParseError.
    // Their handlers must stay ahead of the general one, or --help would end as an error with
    // status 2.
    try {
        // Values are taken as plain text here, so a bad number does not stop the help: "--scale 99
        // --help" prints it and ends with status 0.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        // An outcome without a Cli tells the caller to stop with exit_status, even when that
        // status is 0.
        return ParseOutcome{std::nullopt, 0};
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return ParseOutcome{std::nullopt, 0};
    } catch (const CLI::ParseError& error) {
        return ParseOutcome{std::nullopt, report_error(error.what())};
    }
    // Errors found by our own checks leave through the same report_error as those of CLI11, so
    // both look alike and give status 2.
    if (auto error = convert_values(app, raw, cli)) {
        return ParseOutcome{std::nullopt, report_error(error->message)};
    }
    assign_paths(app, raw, cli);
    // `app` still holds references to the local `cli`, so it must not be used to parse again after
    // this move.
    return ParseOutcome{std::move(cli), 0};
}

} // namespace marvex
