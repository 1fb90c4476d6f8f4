// Start-up of the built program: mode selection, the error report and the exit statuses.
#include "core/common/version.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace marvex {
namespace {

using test::run_marvex;

// Runs the built program as a separate process with chosen arguments and environment, then checks
// its exit status, standard output and standard error, often to the exact character. A run that
// reaches its end gives status 0, a failed start or load gives 1, and a refused command line gives
// 2. Helpers write small discs into a temporary folder, set up an environment that needs no
// display, and cut log lines or statistics out of the captured text. The window tests tell how far
// a run got from its messages: "Loading" comes first, then the window's size, then "end of disc".
TEST(StartUp, MissingDiscPathIsAnErrorInBothModes)
{
    // The empty vector is the window-mode run: no argument at all. Both elements spell out their
    // type because a range-for over a braced list needs one common type to deduce.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--headless"}, std::vector<std::string>{}}) {
        const auto r = run_marvex(args);
        EXPECT_EQ(r.status, 1);
        // Comparing the whole stream also proves that no log line precedes the report.
        EXPECT_EQ(r.err, "Error: provide a disc path (optional --headless)\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(StartUp, HelpVersionAndCommandLineErrorStatuses)
{
    EXPECT_EQ(run_marvex({"--version"}).out, std::string("marvex ") + marvex_version() + "\n");
    const auto help = run_marvex({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: marvex [OPTIONS] [DISC]"), std::string::npos);
    // The volume is refused before the disc is looked at: the test makes no x.cue, and a disc that
    // cannot be loaded would give status 1, not 2.
    const auto bad = run_marvex({"--volume", "101", "--headless", "x.cue"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("101"), std::string::npos);
    EXPECT_EQ(bad.out, "");
}

TEST(StartUp, WindowModeChecksThatTheDiscExists)
{
    test::TempDir dir;
    // The folder is missing as well as the file, and the report must still name the full path.
    const auto missing = dir / "nowhere" / "disc.cue";
    const auto r = run_marvex({missing.string()}, {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(r.status, 1);
    // Equality rather than a search: the check comes before loading, so no "Loading" line may
    // appear.
    EXPECT_EQ(r.err, "Error: disc not found: " + missing.string() + "\n");
}

TEST(StartUp, WindowModeReportsLoadFailuresUnderItsContext)
{
    test::TempDir dir;
    const auto empty = dir / "empty.bin";
    // The file has to exist, or the run would stop at the "disc not found" check and never reach
    // the loader.
    test::write_file(empty, std::string_view{});
    const auto r = run_marvex({empty.string()}, {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(r.status, 1);
    // Searched for rather than compared, because the log line starts with a time that changes from
    // run to run.
    EXPECT_NE(r.err.find("Loading " + empty.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error: failed to load disc\n\nCaused by:\n    empty content\n"), std::string::npos) << r.err;
}

// A disc whose one picture ends its file: a window run shows nine host frames and ends.
std::filesystem::path one_picture_disc(const test::TempDir& dir)
{
    std::vector<test::SectorSpec> disc = test::flat_picture(10);
    // Sets the end-of-file bit on the last sector only; the OR keeps the submode bits that the
    // picture already has.
    disc.back().subheader.submode |= 0x80;
    return test::write_raw_disc(dir, disc);
}

TEST(StartUp, WindowModeWithoutADisplayIsAnError)
{
    test::TempDir dir;
    const std::string disc = one_picture_disc(dir).string();
    // Emptying all three keeps the tester's own desktop or driver setting out of the run.
    // SDL_VIDEODRIVER must stay last, since the second run below replaces the last entry.
    const std::vector<std::pair<std::string, std::string>> no_display = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    const auto r = run_marvex({"--volume", "0", "--no-gamepad", disc}, no_display);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
#if defined(_WIN32)
    // Windows always has a display; under wine without an X server, SDL's own error is the cause.
    EXPECT_NE(r.err.find("Error: failed to create window\n\nCaused by:\n    "), std::string::npos) << r.err;
#else
    EXPECT_NE(r.err.find("Error: failed to create window\n\nCaused by:\n    no display available: SDL fell back to its "
                         "offscreen video driver, which shows nothing (run marvex on a desktop, or use --headless)\n"),
              std::string::npos)
        << r.err;
#endif
    // The same text is required of the second run below, so its absence here does mean that no
    // window was reported.
    EXPECT_EQ(r.err.find("Window 288x216"), std::string::npos) << r.err;

    // Asked for, the driver that shows nothing is used: the run plays to the end of the disc. Leak
    // checking is left to the in-process window tests, as for every window run of the program: the
    // video libraries keep blocks for the process's lifetime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // A null result from getenv must not reach std::string. The addition goes last because a later
    // sanitizer option overrides an earlier one: "a=1" becomes "a=1:detect_leaks=0", and the
    // caller's other options stay in force.
    const std::string no_leak_check = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    auto offscreen_asked = no_display;
    // SDL tries the names in order: x11 cannot start with DISPLAY empty, so offscreen is taken.
    // This must run before the emplace_back calls, while back() is still the driver's entry.
    offscreen_asked.back().second = "x11,offscreen"; // SDL_VIDEODRIVER
    offscreen_asked.emplace_back("ASAN_OPTIONS", no_leak_check);
    offscreen_asked.emplace_back("XDG_DATA_HOME", (dir / "data").string()); // the run's own data folder
    const auto asked = run_marvex({"--volume", "0", "--no-gamepad", disc}, offscreen_asked);
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_NE(asked.err.find("Window 288x216"), std::string::npos) << asked.err;
    EXPECT_NE(asked.err.find("end of disc"), std::string::npos) << asked.err;
}

struct LoadErrorCase {
    std::string name;
    std::string file;  // file to load, relative to the fixture folder
    // Matched as a prefix of the reported cause, so a case may stop early, as "io: " does for the
    // absent file.
    std::string cause; // the content error's text
};

TEST(StartUp, HeadlessLoadErrorsAreReportedUnderLoadDisc)
{
    test::TempDir dir;
    test::write_file(dir / "empty.iso", std::string_view{});
    // One byte more than a raw sector of 2352 bytes.
    test::write_file(dir / "odd.img", std::string(2353, 'x'));
    test::write_file(dir / "empty.cue", "REM nothing here\n");
    test::write_file(dir / "badtrack.cue", "FILE \"a.bin\" BINARY\n  TRACK 256 AUDIO\n");
    test::write_file(dir / "noname.cue", "FILE \"\" BINARY\n");
    // The sheet itself is valid, but gone.bin is never written. The expected error gives the
    // track's path inside the sheet's folder, not the bare name from the sheet.
    test::write_file(dir / "missing.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    // The first line takes 20 bytes with its newline, so the bad byte is at index 20, as the
    // expected message says. 0xC3 opens a two-byte sequence, and 0x28 cannot continue one.
    test::write_file(dir / "invalid.cue", "FILE \"a.bin\" BINARY\n\xC3\x28\n");
    test::write_file(dir / "notzip.zip", "this is not an archive");
    test::write_zip(dir / "readme.zip", {test::text_member("README.txt", "no disc here")});
    test::write_zip(dir / "sheetonly.zip", {test::text_member("game.cue", "FILE \"Track 01.bin\" BINARY\n")});
    // The lambda is called on the spot, because the member's checksum has to be spoilt before it
    // goes into the list.
    test::write_zip(dir / "crc.zip", {[] {
                        auto m = test::stored_member("disc.bin", test::sector_bytes(2, 2352));
                        m.bad_crc = true;
                        return m;
                    }()});
    const std::vector<LoadErrorCase> cases = {
        {"empty raw", "empty.iso", "empty content"},
        {"bad size", "odd.img", "unsupported disc size 2353"},
        {"no tracks", "empty.cue", "cue parse: no tracks"},
        {"bad track", "badtrack.cue", "cue parse: bad TRACK: TRACK 256 AUDIO"},
        {"empty name", "noname.cue", "cue parse: empty FILE name"},
        {"missing bin", "missing.cue", "missing bin for cue track: " + (dir / "gone.bin").string()},
        {"invalid utf-8", "invalid.cue", "io: invalid utf-8 sequence of 1 bytes from index 20"},
        {"not found", "absent.bin", "io: "},
        {"not a zip", "notzip.zip", "zip: " + (dir / "notzip.zip").string() + ": invalid Zip archive"},
        {"no disc in zip", "readme.zip", "no disc image in zip"},
        {"missing zip entry", "sheetonly.zip",
         "missing zip entry for cue track: Track 01.bin (in " + (dir / "sheetonly.zip").string() + ")"},
        {"bad checksum", "crc.zip", "io: Invalid checksum"},
    };
    for (const LoadErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_marvex({"--headless", (dir / c.file).string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::string head = "Error: load disc\n\nCaused by:\n    ";
        // Stops the test on a mismatch: with a shorter text, the substr from head.size() below
        // would throw. Once it passes, the text is also known not to be empty, which back() needs.
        ASSERT_EQ(r.err.substr(0, head.size()), head) << r.err;
        EXPECT_EQ(r.err.substr(head.size(), c.cause.size()), c.cause) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        // Three newlines belong to the head (the error, the blank line, "Caused by:") and one ends
        // the cause.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err; // one line for the cause
    }
}

// The log lines of standard error without their time (and without the carriage return that ends
// them on Windows): "warning marvex] message".
std::vector<std::string> log_lines(const std::string& err)
{
    std::vector<std::string> lines;
    // Taken by value so that the carriage return can be removed from the copy.
    for (std::string line : test::lines_of(err)) {
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        // Lines of the error report do not start with a bracket, so they are dropped here and
        // callers check them separately.
        if (line.starts_with("[")) {
            // Cuts after the first space, which follows the time: "[12:00:00 info marvex] end of
            // disc" gives "info marvex] end of disc". With no space, npos + 1 wraps to 0 and the
            // whole line is kept.
            lines.push_back(line.substr(line.find(' ') + 1));
        }
    }
    return lines;
}

TEST(StartUp, WindowModeWarnsAboutHeadlessOnlyOptions)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> log;
    };
    const std::string warning = "warning marvex] ignoring options that only headless runs use (add --headless): ";
    // The warning follows the program's own order, not the command line's, and names a repeated
    // option once, as with --press-at. Options that a window uses, such as --scale, are left out.
    // Giving --dump-dir its default value still counts as giving it.
    const Case cases[] = {
        {"two of them",
         {"--frames", "10", "--scale", "2", "--export-wav", "x.wav"},
         {warning + "--frames, --export-wav"}},
        {"all of them",
         {"--export-y4m", "y", "--press-at", "1:a", "--press-at", "2:b", "--frames", "5", "--screenshot-frames", "3",
          "--dump-every", "2", "--dump-dir", "d", "--export-wav", "w"},
         {warning + "--frames, --screenshot-frames, --dump-every, --dump-dir, --press-at, --export-wav, --export-y4m"}},
        {"the default value given", {"--dump-dir", "tmp/out"}, {warning + "--dump-dir"}},
        {"window options only", {"--scale", "2", "--fps", "60", "--swap-ab"}, {}},
        {"--load-state is used", {"--save-state", "3:s.state", "--load-state", "s.state"}, {warning + "--save-state"}},
    };
    test::TempDir dir;
    // Never created, so each run ends right after its warning and no window opens.
    const auto missing = dir / "disc.cue";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back(missing.string());
        const auto r = run_marvex(args, {{"SDL_VIDEODRIVER", "dummy"}});
        EXPECT_EQ(r.status, 1);
        // Comparing the full list also rules out a second warning, and for the cases with an empty
        // list, any log line at all.
        EXPECT_EQ(log_lines(r.err), c.log);
        EXPECT_TRUE(r.err.ends_with("Error: disc not found: " + missing.string() + "\n")) << r.err;
    }
}

// The environment of a window run that must not need a display: SDL's offscreen driver, asked for,
// and on Linux a user data folder in `dir`. Leak checking is left to the in-process window tests (see
// WindowModeWithoutADisplayIsAnError).
std::vector<std::pair<std::string, std::string>> offscreen_window(const test::TempDir& dir)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Naming the driver matters: on systems other than Windows, a fallback to offscreen that was
    // not asked for is refused as "no display available". The data folder lies inside the test's
    // own, so it goes away with it.
    return {{"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"SDL_VIDEODRIVER", "offscreen"},
            {"XDG_DATA_HOME", (dir / "data").string()},
            {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0"}};
}

// Twelve pictures of rising luma, about four host frames apart; the disc ends with the last one.
std::filesystem::path pictures_disc(const test::TempDir& dir)
{
    std::vector<test::SectorSpec> disc;
    // Luma 5, 10, ... 60 makes the twelve pictures.
    for (int luma = 5; luma <= 60; luma += 5) {
        // Blank sectors go only between pictures, which spaces them out in time; the first picture
        // starts the disc.
        if (!disc.empty()) {
            disc.insert(disc.end(), 8, test::blank_sector());
        }
        test::append(disc, test::flat_picture(luma));
    }
    disc.back().subheader.submode |= 0x80;
    return test::write_raw_disc(dir, disc);
}

// The statistics of a headless run's DONE line, as a window run's "exit" line gives them.
std::string done_statistics(const std::string& out)
{
    for (const std::string& line : test::lines_of(out)) {
        if (line.starts_with("DONE ")) {
            // Skips the five characters of "DONE " and stops before the audio count: "DONE
            // frames=1 audio_samples=9" gives "frames=1", as the cut is found at 13 and 13 - 5 = 8
            // characters are taken. Without an audio count, the rest of the line is returned.
            return line.substr(5, line.find(" audio_samples=") - 5);
        }
    }
    // No DONE line gives an empty text, which the caller must test for before comparing.
    return {};
}

// --load-state in a window run restores the state after the disc has loaded and plays on from there:
// the run ends where the whole disc played headless ends, with the same statistics.
TEST(StartUp, WindowModeResumesFromALoadedState)
{
    test::TempDir dir;
    const std::string disc = pictures_disc(dir).string();
    const std::string state = (dir / "at20.state").string();
    // The 1000 frames are only a ceiling, as the twelve pictures end the disc far sooner. This one
    // run supplies both the state, saved at host frame 20, and the statistics of an uninterrupted
    // play.
    const auto whole = run_marvex({"--headless", "--frames", "1000", "--save-state", "20:" + state, disc});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string statistics = done_statistics(whole.out);
    ASSERT_FALSE(statistics.empty()) << whole.out;

    // The high frame rate shortens the wait without changing which frames are played.
    const auto r = run_marvex({"--volume", "0", "--no-gamepad", "--fps", "1000", "--load-state", state, disc},
                              offscreen_window(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = log_lines(r.err);
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "info marvex] loaded state " + state + ": resumed at host frame 21"),
        lines.end())
        << r.err;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "info marvex] end of disc"), lines.end()) << r.err;
    // The statistics cover the whole disc although this run began at frame 21, so the counts must
    // come back with the state. The exit line must also be the last one logged.
    EXPECT_EQ(lines.back(), "info marvex] exit " + statistics) << r.err;
    EXPECT_EQ(r.err.find("ignoring options"), std::string::npos) << r.err;
}

// A refused state ends a window run as it ends a headless one, before the window opens.
TEST(StartUp, WindowModeLoadStateErrorsEndTheRunBeforeTheWindowOpens)
{
    test::TempDir dir;
    const std::string disc = pictures_disc(dir).string();
    const auto empty = dir / "empty.state";
    test::write_file(empty, std::string_view{});
    const auto other = dir / "other.state";
    // Both disc helpers are given only a folder, not a file name, so the second disc gets a folder
    // of its own and cannot replace the first.
    const test::TempDir elsewhere;
    const std::string other_disc = one_picture_disc(elsewhere).string();
    // Makes a state that is sound in itself, so that the only ground for refusing it is the disc
    // it came from.
    ASSERT_EQ(run_marvex({"--headless", "--frames", "1", "--save-state", "0:" + other.string(), other_disc}).status, 0);
    const std::pair<std::filesystem::path, std::string> cases[] = {{empty, "the file is empty"},
                                                                   {other, "the snapshot belongs to another disc"}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(reason);
        const auto r =
            run_marvex({"--volume", "0", "--no-gamepad", "--fps", "1000", "--load-state", path.string(), disc},
                       offscreen_window(dir));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with("Error: load state\n\nCaused by:\n    cannot load snapshot " + path.string() +
                                    ": " + reason + "\n"))
            << r.err;
        // Together with the next check this fixes the order: the disc is loaded, then the state is
        // refused, and no window is reported.
        EXPECT_NE(r.err.find("Loading " + disc), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Window "), std::string::npos) << "no window opened: " << r.err;
    }
}

// A window run on an empty disc logs "Loading ..." at info level and fails to load.
TEST(StartUp, UnusableLogSettingsAreWarnedAboutOnceAndTheDefaultIsUsed)
{
    struct Case {
        const char* name;
        std::string filter;
        std::string style;
        bool debug_logging;
        std::vector<std::string> warnings;
        bool info_shown;
        bool coloured;
    };
    const std::string levels = " (levels: trace, debug, info, warn, error, critical, off)";
    // A refused filter falls back to info, or to debug when --debug-logging is given. 513
    // characters is one over the limit. "WARN" is accepted in capitals and hides the "Loading"
    // line, while "off,marvex=info" shows it again for that one target. Style names, unlike
    // levels, must match in case: "Always" is refused.
    std::vector<Case> cases = {
        {"unknown level",
         "verbose",
         "",
         false,
         {"SPDLOG_LEVEL=verbose is not a log filter: unknown level 'verbose'" + levels + "; using info"},
         true,
         false},
        {"unknown level for a target",
         "info,marvex=loud",
         "",
         true,
         {"SPDLOG_LEVEL=info,marvex=loud is not a log filter: unknown level 'loud'" + levels + "; using debug"},
         true,
         false},
        {"unknown target",
         "marvx=debug",
         "",
         false,
         {"SPDLOG_LEVEL=marvx=debug is not a log filter: unknown target 'marvx' (targets: marvex, marvex::gamepad, "
          "marvex_core::player); using info"},
         true,
         false},
        {"too long",
         std::string(513, 'a'),
         "",
         false,
         {"SPDLOG_LEVEL=" + std::string(513, 'a') + " is not a log filter: longer than 512 characters; using info"},
         true,
         false},
        {"a level in capitals", "WARN", "", false, {}, false, false},
        {"off but one target", "off,marvex=info", "", false, {}, true, false},
        {"empty", "", "", false, {}, true, false},
        {"unknown style",
         "",
         "purple",
         false,
         {"MARVEX_LOG_STYLE=purple is not auto, always or never; using auto"},
         true,
         false},
        {"both unknown",
         "loud",
         "Always",
         false,
         {"SPDLOG_LEVEL=loud is not a log filter: unknown level 'loud'" + levels + "; using info",
          "MARVEX_LOG_STYLE=Always is not auto, always or never; using auto"},
         true,
         false},
    };
#if !defined(_WIN32) // Windows colours its console through the console's own calls, not escape codes
    cases.push_back({"colours always", "", "always", false, {}, true, true});
#endif
    test::TempDir dir;
    const auto empty = dir / "empty.bin";
    test::write_file(empty, std::string_view{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{empty.string()};
        if (c.debug_logging) {
            args.insert(args.begin(), "--debug-logging");
        }
        // All the settings that affect logging are given in every case, so values from the
        // tester's shell cannot change the result. NO_COLOR is emptied for the same reason.
        const auto r = run_marvex(args, {{"SDL_VIDEODRIVER", "dummy"},
                                         {"SPDLOG_LEVEL", c.filter},
                                         {"MARVEX_LOG_STYLE", c.style},
                                         {"NO_COLOR", ""}});
        EXPECT_EQ(r.status, 1);
        // Looks for the escape character that starts a colour code; with the output captured, the
        // "auto" style must produce none.
        EXPECT_EQ(r.err.find('\x1b') != std::string::npos, c.coloured) << r.err;
        if (c.coloured) {
            continue; // the level is wrapped in colour codes
        }
        // Built in the order the program logs: the filter's warning, the style's warning, then
        // "Loading". Comparing the full list shows that each warning comes once.
        std::vector<std::string> expected;
        for (const std::string& w : c.warnings) {
            expected.push_back("warning marvex] " + w);
        }
        if (c.info_shown) {
            expected.push_back("info marvex] Loading " + empty.string());
        }
        EXPECT_EQ(log_lines(r.err), expected);
    }
}

} // namespace
} // namespace marvex
