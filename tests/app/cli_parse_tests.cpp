// Parsing the whole command line: defaults, ranges, repeatable options, help, version and the
// status 2 of every command-line error.
#include "app/cli/options.hpp"
#include "app/cli/parse.hpp"
#include "core/common/version.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

// What one run of the parser leaves behind: its result and the text it wrote to each standard
// stream. Keeping the streams apart lets the tests check that help and version text goes to
// standard output and error text to standard error.
struct Parsed {
    // The tests read two things from it: `cli`, which holds a value only when there is something
    // to run, and `exit_status`, which is 0 for help and version and 2 for a command-line error.
    ParseOutcome outcome;
    std::string out;
    std::string err;
};

// Runs the parser as a program start would, with both streams captured. Callers pass only the
// arguments after the program name; the list is taken by value because the name is inserted into
// this copy.
Parsed parse(std::vector<std::string> args)
{
    // argv[0] is the program's name, so `parse({})` still hands over an argument count of 1.
    args.insert(args.begin(), "marvex");
    // These pointers lead into the strings of `args`, so `args` must not change once the loop
    // below has begun. No null pointer closes the array: the count alone bounds it.
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    // Googletest allows one capture per stream at a time, so both start here, just before the
    // call, and both must be fetched before the next parse() begins.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The two texts start empty because they can be fetched only once the parser has returned.
    Parsed p{parse_command_line(static_cast<int>(argv.size()), argv.data()), "", ""};
    // Fetching the text also ends the capture, so failure messages of later expectations reach the
    // real streams again.
    p.out = testing::internal::GetCapturedStdout();
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

TEST(CommandLine, DefaultsWithNoArguments)
{
    const Parsed p = parse({});
    // An ASSERT rather than an EXPECT: it leaves the test here, before the empty optional would be
    // dereferenced below.
    ASSERT_TRUE(p.outcome.cli.has_value());
    const Cli& cli = *p.outcome.cli;
    EXPECT_FALSE(cli.disc.has_value());
    EXPECT_EQ(cli.scale, 1u);
    EXPECT_FALSE(cli.fullscreen);
    EXPECT_EQ(cli.fps, 30u);
    EXPECT_EQ(cli.volume, 100u);
    EXPECT_EQ(cli.audio_latency, 100u);
    EXPECT_TRUE(cli.remappings.empty());
    // One expectation for five flags: it fails when at least one of them is set, but doesn't say
    // which.
    EXPECT_FALSE(cli.swap_ab || cli.no_gamepad || cli.show_gamepad || cli.debug_logging || cli.headless);
    EXPECT_EQ(cli.frames, 180u);
    EXPECT_FALSE(cli.screenshot.has_value());
    EXPECT_EQ(cli.screenshot_frames, 30u);
    EXPECT_FALSE(cli.dump_every.has_value());
    EXPECT_EQ(cli.dump_dir, std::filesystem::path("tmp/out"));
    EXPECT_TRUE(cli.press_at.empty());
    EXPECT_FALSE(cli.state_dir || cli.screenshot_dir);
    EXPECT_EQ(cli.fast_forward, 8u) << "capped unless asked otherwise";
    EXPECT_TRUE(p.out.empty() && p.err.empty());
}

// The numbers given here differ from the defaults checked above (12 frames against 180, 8 times
// scale against 1), so an option that never reached its field would show up as its default.
TEST(CommandLine, EveryOptionReachesItsField)
{
    // clang-format off
    const Parsed p = parse({"-s", "8", "-f", "--fps", "0", "-v", "0", "--audio-latency", "250", "--remap", "a:space",
                            "--remap", "start:z",
                            "--swap-ab", "--no-gamepad", "--show-gamepad", "--debug-logging", "--headless",
                            "--frames", "+12", "-S", "shot.jpg", "--screenshot-frames", "0", "--dump-every", "0",
                            "--dump-dir", "", "--press-at", "3:a", "--press-at", "1:up",
                            "--save-state", "9:b.state", "--save-state", "2:a.state", "--load-state", "c.state",
                            "--state-dir", "st", "--screenshot-dir", "sh", "--fast-forward", "100",
                            "disc.cue"});
    // clang-format on
    ASSERT_TRUE(p.outcome.cli.has_value()) << p.err;
    const Cli& cli = *p.outcome.cli;
    EXPECT_EQ(cli.disc, std::filesystem::path("disc.cue"));
    // 8 is the top of the accepted range 1 to 8; the volume of 0, the latency of 250 and the
    // fast-forward of 100 below are range ends too.
    EXPECT_EQ(cli.scale, 8u);
    EXPECT_TRUE(cli.fullscreen);
    EXPECT_EQ(cli.fps, 0u);
    EXPECT_EQ(cli.volume, 0u);
    EXPECT_EQ(cli.audio_latency, 250u);
    ASSERT_EQ(cli.remappings.size(), 2u);
    // Index 1 is the second `--remap` on the command line, so this also checks that the pairs are
    // kept in the order given.
    EXPECT_EQ(cli.remappings[1], (Remapping{PlaydiaButton::Start, HostKey::Z}));
    EXPECT_TRUE(cli.swap_ab && cli.no_gamepad && cli.show_gamepad && cli.debug_logging && cli.headless);
    // Given as "+12": a leading plus sign is accepted, while the error cases below show "-1"
    // refused for `--fps`.
    EXPECT_EQ(cli.frames, 12u);
    EXPECT_EQ(cli.screenshot, std::filesystem::path("shot.jpg"));
    EXPECT_EQ(cli.screenshot_frames, 0u);
    // The field is optional, so a given 0 is kept as a value of its own and is not the same as the
    // option being absent.
    EXPECT_EQ(cli.dump_every, 0u);
    EXPECT_EQ(cli.dump_dir, std::filesystem::path(""));
    EXPECT_EQ(cli.state_dir, std::filesystem::path("st"));
    EXPECT_EQ(cli.screenshot_dir, std::filesystem::path("sh"));
    EXPECT_EQ(cli.fast_forward, 100u);
    ASSERT_EQ(cli.press_at.size(), 2u); // command-line order, not sorted
    EXPECT_EQ(cli.press_at[0].frame, 3u);
    EXPECT_EQ(cli.press_at[1].frame, 1u);
    EXPECT_EQ(cli.press_at[1].buttons, ButtonSet::only(PlaydiaButton::Up));
    // Each value is split into a frame and a path, and the list stays in command-line order: frame
    // 9 comes before frame 2.
    EXPECT_EQ(cli.save_state, (std::vector<SaveStateAt>{{9, "b.state"}, {2, "a.state"}}));
    EXPECT_EQ(cli.load_state, std::filesystem::path("c.state"));
}

TEST(CommandLine, MapAndItsFormat)
{
    const Parsed plain = parse({"--map", "disc.cue"});
    ASSERT_TRUE(plain.outcome.cli.has_value()) << plain.err;
    EXPECT_TRUE(plain.outcome.cli->map);
    EXPECT_EQ(plain.outcome.cli->map_format, MapFormat::Json);
    // `--map` has to be present here, since `--map-format` without it is an error (last case of
    // the error table).
    const Parsed dot = parse({"--map", "--map-format", "dot", "disc.cue"});
    ASSERT_TRUE(dot.outcome.cli.has_value()) << dot.err;
    EXPECT_EQ(dot.outcome.cli->map_format, MapFormat::Dot);
    EXPECT_FALSE(parse({}).outcome.cli->map);
}

// If `--press-at` took every value that follows it, "disc.bin" would be read as a second press and
// the disc would stay empty.
TEST(CommandLine, RepeatableOptionTakesOneValueSoTheDiscStaysPositional)
{
    const Parsed p = parse({"--press-at", "5:b", "disc.bin"});
    ASSERT_TRUE(p.outcome.cli.has_value()) << p.err;
    EXPECT_EQ(p.outcome.cli->disc, std::filesystem::path("disc.bin"));
    EXPECT_EQ(p.outcome.cli->press_at.size(), 1u);
}

struct ErrorCase {
    // Must hold at least one argument, since the first one labels the case in failure output.
    std::vector<std::string> args;
    std::string message; // must appear on standard error
};

TEST(CommandLine, ErrorsGoToStandardErrorWithStatusTwo)
{
    // Range cases sit just outside the limits: 0 and 9 for a scale of 1 to 8, 19 and 251 for a
    // latency of 20 to 250. 4294967296 is 2^32, one more than an unsigned 32-bit number can hold.
    // The byte 0xff never occurs in valid UTF-8.
    const std::vector<ErrorCase> cases = {
        {{"--scale", "0"}, "invalid value '0' for '--scale <SCALE>': 0 is not in 1..=8"},
        {{"--scale", "9"}, "invalid value '9' for '--scale <SCALE>': 9 is not in 1..=8"},
        {{"--volume", "101"}, "invalid value '101' for '--volume <VOLUME>': 101 is not in 0..=100"},
        {{"--audio-latency", "19"}, "invalid value '19' for '--audio-latency <MS>': 19 is not in 20..=250"},
        {{"--audio-latency", "251"}, "invalid value '251' for '--audio-latency <MS>': 251 is not in 20..=250"},
        {{"--audio-latency", "80ms"}, "invalid value '80ms' for '--audio-latency <MS>': invalid digit found in string"},
        {{"--fps", "-1"}, "invalid value '-1' for '--fps <FPS>': invalid digit found in string"},
        {{"--frames", "0x10"}, "invalid value '0x10' for '--frames <FRAMES>': invalid digit found in string"},
        {{"--frames", "4294967296"}, "number too large to fit in target type"},
        {{"--dump-every", ""}, "cannot parse integer from empty string"},
        {{"--remap", "a"}, "invalid value 'a' for '--remap <BUTTON:KEY>': expected BUTTON:KEY, for example a:space"},
        {{"--remap", "select:escape"}, "escape is reserved for exiting the emulator"},
        {{"--press-at", "10:select"}, "button must be up, down, left, right, a, b, or start"},
        {{"--press-at", "\xff:a"}, "invalid UTF-8"},
        {{"--save-state", "s"}, "invalid value 's' for '--save-state <FRAME:PATH>': expected FRAME:PATH"},
        {{"--save-state", "5:"}, "invalid value '5:' for '--save-state <FRAME:PATH>': path must not be empty"},
        {{"--fast-forward", "101"}, "invalid value '101' for '--fast-forward <N>': 101 is not in 0..=100"},
        {{"--fast-forward", "2x"}, "invalid value '2x' for '--fast-forward <N>': invalid digit found in string"},
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"a.cue", "b.cue"}, "b.cue"},
        {{"--map", "--map-format", "xml"}, "invalid value 'xml' for '--map-format <FORMAT>': expected json or dot"},
        {{"--map-format", "dot", "a.cue"}, "--map-format requires --map"},
    };
    for (const ErrorCase& c : cases) {
        // Several cases share a first argument, such as the two for `--scale`; the captured error
        // text printed with a failed search tells them apart.
        SCOPED_TRACE(c.args[0]);
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.outcome.cli.has_value());
        EXPECT_EQ(p.outcome.exit_status, 2);
        // A substring search: long entries pin the exact wording, while short ones such as
        // "--bogus" only require that the offending argument is named.
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("Usage: marvex [OPTIONS] [DISC]"), std::string::npos) << p.err;
        EXPECT_TRUE(p.out.empty());
    }
}

TEST(CommandLine, HelpListsEveryOptionWithItsText)
{
    for (const char* flag : {"-h", "--help"}) {
        const Parsed p = parse({flag});
        // An empty `cli` doesn't mean failure by itself: help leaves it empty too, with status 0,
        // so a caller has to look at the status.
        EXPECT_FALSE(p.outcome.cli.has_value());
        EXPECT_EQ(p.outcome.exit_status, 0);
        // Each text is searched for on its own, so order and layout of the help may change freely.
        // Entries such as "--audio-latency <MS>=100" and "--fast-forward <N>=8" also pin the
        // printed default, which must agree with the values in DefaultsWithNoArguments.
        for (const char* text : {
                 "Playdia standalone emulator (HLE disc player)",
                 "Path to .cue / .zip (preferred) or raw .bin/.iso",
                 "Window scale factor (4:3 presentation is 288x216)",
                 "Run in fullscreen mode",
                 "Target FPS for the window frontend",
                 "Master audio volume (0-100)",
                 "--audio-latency <MS>=100",
                 "Milliseconds of sound queued ahead of the audio device (20-250)",
                 "Remap a Playdia button using BUTTON:KEY syntax",
                 "Swap the emulated A and B buttons",
                 "Disable physical gamepad input (keyboard remains available)",
                 "Show the current Playdia button state over the game frame",
                 "Enable emulator debug logging",
                 "Run without opening a window",
                 "Number of frames to run in headless mode",
                 "Take a screenshot after N frames and exit (saves as PNG)",
                 "Number of frames to run before taking screenshot",
                 "Dump every Nth decoded frame as PPM into this directory (headless)",
                 "Directory for periodic dumps (with --dump-every)",
                 "Press a button at a host frame, e.g. --press-at 120:a (headless)",
                 "<FRAME:PATH>",
                 "--load-state <PATH>",
                 "--state-dir <DIR>",
                 "--screenshot-dir <DIR>",
                 "--fast-forward <N>=8",
                 "Fast-forward (Tab held) speed cap as a multiple of --fps, 0 for no cap (0-100)",
                 "<SCREENSHOT_FRAMES>",
                 "<BUTTON:KEY>",
                 "<PRESS_AT>",
                 "-S,--screenshot",
                 "-V,--version",
             }) {
            EXPECT_NE(p.out.find(text), std::string::npos) << text;
        }
        EXPECT_TRUE(p.err.empty());
    }
}

TEST(CommandLine, VersionPrintsNameAndVersion)
{
    for (const char* flag : {"-V", "--version"}) {
        const Parsed p = parse({flag});
        EXPECT_EQ(p.outcome.exit_status, 0);
        EXPECT_FALSE(p.outcome.cli.has_value());
        // Compares the whole output, so an extra line or a missing final newline fails, unlike the
        // substring searches for help.
        EXPECT_EQ(p.out, std::string("marvex ") + marvex_version() + "\n");
    }
}

} // namespace
} // namespace marvex
