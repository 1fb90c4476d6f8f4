// The built program in window mode on a private X server (run through window_xvfb.sh): window
// size, keys through the key map into the overlay, Escape, exit status and log lines.
#include "tests/app/window_test_support.hpp"

#include "core/common/path_names.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/support/chd_writer.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

namespace marvex {
namespace {

const std::string kDisc = std::string(MARVEX_TEST_DATA_DIR) + "/slideshow/slideshow.cue";

// A program under wine takes far longer to start and to end; waits for it are that much longer.
#if defined(_WIN32)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One marvex process in window mode, started in the background with its output in files. `args` goes
// into a shell command line: paths in it are quoted (Windows paths hold backslashes).
class WindowRun {
public:
    explicit WindowRun(const std::string& args, const std::string& disc = kDisc)
    {
        const std::string dir = test::host_path(m_dir.path());
        // Leak checking is left to the in-process window tests: in the program, the blocks that libdbus
        // keeps for the process's lifetime cannot be told apart by their (unwalkable) stacks. The user's
        // data folder (named at start-up) is one of the run's own on Linux.
        test::run_command(
            "( XDG_DATA_HOME='" + dir + "/data' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
            test::marvex_command() + " " + args + " '" + disc + "' </dev/null >" + dir + "/out 2>" + dir +
            "/err; echo $? >" + dir + "/status.tmp; mv " + dir + "/status.tmp " + dir + "/status ) >/dev/null 2>&1 &");
        m_id = test::find_window("Marvex");
    }
    ~WindowRun()
    {
        if (!finished()) {
            quit();
        }
    }
    const std::string& id() const { return m_id; }
    void xdotool(const std::string& args) const { test::run_command("xdotool " + args + " >/dev/null 2>&1"); }
    bool finished() const { return std::filesystem::exists(m_dir / "status"); }
    // Holds Escape until the program ends (at most 20 s); returns its exit status.
    int quit()
    {
        xdotool("windowfocus --sync " + m_id + " keydown Escape");
        const int status = wait(400);
        xdotool("keyup Escape");
        return status;
    }
    // Waits for the program to end by itself (at most `steps` times 50 ms, longer under wine); its exit
    // status, or -1.
    int wait(int steps) const
    {
        for (int i = 0; i < steps * kSlowdown && !finished(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return finished() ? std::stoi(read_text(m_dir / "status")) : -1;
    }
    std::string err() const { return read_text(m_dir / "err"); }
    // Waits (at most 30 s) until the log holds `text` `count` times.
    bool wait_for_count(const std::string& text, std::size_t count) const
    {
        for (int i = 0; i < 600; ++i) {
            const std::string log = err();
            std::size_t found = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
                ++found;
            }
            if (found >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits (at most 30 s) until the log holds `text`; the rest of the log line after it, or none.
    std::optional<std::string> wait_for_log(const std::string& text) const
    {
        for (int i = 0; i < 600; ++i) {
            const std::string log = err();
            if (const std::size_t at = log.find(text); at != std::string::npos) {
                const std::size_t end = log.find('\n', at);
                return log.substr(at + text.size(),
                                  end == std::string::npos ? std::string::npos : end - at - text.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

private:
    test::TempDir m_dir;
    std::string m_id;
};

TEST(WindowProgram, OpensAtTheScaleAndEscapeQuitsWithStatusZero)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through window_xvfb.sh";
    WindowRun run("--scale 2");
    ASSERT_FALSE(run.id().empty()) << run.err();
    const auto g = test::window_geometry(run.id());
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->width, 576);
    EXPECT_EQ(g->height, 432);
    EXPECT_EQ(run.quit(), 0) << run.err();
    const std::string err = run.err();
    EXPECT_NE(err.find("Loading " + display_path(std::filesystem::path(kDisc))), std::string::npos) << err;
    EXPECT_NE(err.find("Window 576x432 fps=30 volume=100  Esc=quit  Arrows  Z=A  X=B  Enter=Start  RShift=Select"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Gamepad support enabled"), std::string::npos) << err;
    EXPECT_NE(err.find("exit frames="), std::string::npos) << err;
    EXPECT_EQ(err.find("end of disc"), std::string::npos) << err;
}

// The sample disc's track in a CHD plays in the window as its sheet does: the same progress line.
TEST(WindowProgram, PlaysAChdAsItsSheet)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through window_xvfb.sh";
    test::TempDir dir;
    const std::vector<test::BinTrack> tracks{
        {1, "MODE2/2352", 0, test::read_file(std::filesystem::path(kDisc).parent_path() / "slideshow.bin")}};
    const auto chd = dir / "slideshow.chd";
    test::write_file(chd, test::write_chd(tracks, {.codec = "cdlz"}));
    std::optional<std::string> lines[2];
    const std::string discs[2] = {kDisc, test::host_path(chd)};
    for (int i = 0; i < 2; ++i) {
        WindowRun run("--scale 1", discs[i]);
        ASSERT_FALSE(run.id().empty()) << run.err();
        lines[i] = run.wait_for_log("f120 ");
        EXPECT_EQ(run.quit(), 0) << run.err();
    }
    ASSERT_TRUE(lines[0] && lines[1]);
    EXPECT_EQ(*lines[1], *lines[0]);
}

// --scale 8 makes a 2304x1728 window; on the 1024x768 screen the largest that fits is --scale 3,
// centred, with one warning naming both scales.
TEST(WindowProgram, ScaleTooLargeForTheScreenIsReducedToFit)
{
    WindowRun run("--no-gamepad --volume 0 --scale 8");
    ASSERT_FALSE(run.id().empty()) << run.err();
    const auto g = test::window_geometry(run.id());
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->width, 864);
    EXPECT_EQ(g->height, 648);
    EXPECT_GE(g->x, 0);
    EXPECT_GE(g->y, 0);
    EXPECT_LE(g->x + g->width, 1024);
    EXPECT_LE(g->y + g->height, 768);
    EXPECT_EQ(run.quit(), 0) << run.err();
    const std::string err = run.err();
    const std::string warning = "--scale 8 makes a 2304x1728 window, larger than the screen's usable area of "
                                "1024x768: using --scale 3 (864x648)";
    EXPECT_NE(err.find(warning), std::string::npos) << err;
    EXPECT_EQ(err.find(warning), err.rfind(warning)) << "one warning";
    EXPECT_NE(err.find("Window 864x648 fps=30 volume=0  Esc=quit"), std::string::npos) << err;
}

#if !defined(_WIN32)
// SIGINT and SIGTERM end a window run as they end a headless one: cleanly (the exit line is logged),
// with status 130 or 143.
TEST(WindowProgram, StopSignalsEndTheRunWithTheirStatus)
{
    const std::tuple<const char*, const char*, int> cases[] = {{"TERM", "SIGTERM", 143}, {"INT", "SIGINT", 130}};
    for (const auto& [signal, name, status] : cases) {
        SCOPED_TRACE(name);
        WindowRun run("--no-gamepad --volume 0");
        ASSERT_FALSE(run.id().empty()) << run.err();
        const test::CommandResult pid = test::run_command("xdotool getwindowpid " + run.id());
        ASSERT_EQ(pid.status, 0);
        ASSERT_TRUE(run.wait_for_log("f60 ")) << run.err(); // playing
        test::run_command(std::string("kill -") + signal + " " + pid.out);
        EXPECT_EQ(run.wait(200), status) << run.err();
        const std::string err = run.err();
        EXPECT_NE(err.find(std::string("stop=") + name + " at host_frame "), std::string::npos) << err;
        EXPECT_NE(err.find("exit frames="), std::string::npos) << err;
    }
}
#endif

TEST(WindowProgram, HeldKeyLightsItsOverlaySquare)
{
    WindowRun run("--show-gamepad --no-gamepad --swap-ab --remap start:q");
    ASSERT_FALSE(run.id().empty()) << run.err();
    run.xdotool("windowfocus --sync " + run.id() + " keydown z keydown q");
    // Read the window back until the program has drawn both held squares (bounded: 10 s); the two
    // key presses may reach it in different frames.
    std::optional<test::Screenshot> shot;
    for (int i = 0; i < 100; ++i) {
        shot = test::capture_window(run.id());
        if (shot && shot->width == 288 && shot->at(267, 203) == 0xFF9F1Au && shot->at(163, 207) == 0x00D8FFu) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    run.xdotool("keyup z keyup q");
    ASSERT_TRUE(shot.has_value());
    ASSERT_EQ(shot->width, 288);
    // Z with --swap-ab drives b (square at 264,200); Q drives start (160,204); a and up stay idle.
    EXPECT_EQ(shot->at(267, 203), 0xFF9F1Au);
    EXPECT_EQ(shot->at(163, 207), 0x00D8FFu);
    EXPECT_EQ(shot->at(279, 191), 0x404040u);
    EXPECT_EQ(shot->at(27, 179), 0x404040u);
    EXPECT_EQ(run.quit(), 0) << run.err();
    EXPECT_EQ(run.err().find("Gamepad"), std::string::npos) << "--no-gamepad: no gamepad line";
}

// A picture at luma 5, then a choice: left leads to a picture at luma 30, a to one at luma 40, and
// nothing pressed times out after 300 host frames to start's, at luma 20. Each of them ends the file
// and then jumps back to itself, so that the window's last frames keep showing it.
std::string choice_disc(const test::TempDir& dir)
{
    std::vector<test::SectorSpec> disc;
    test::append(disc, test::flat_picture(5)); // 0-1
    disc.push_back(test::blank_sector());      // 2
    std::array<test::Msf, 7> dest{};
    dest[0] = test::msf_for(5);                       // start
    dest[3] = test::msf_for(15);                      // left
    dest[5] = test::msf_for(25);                      // a
    disc.push_back(test::command_sector(0x50, dest)); // 3
    disc.push_back(test::blank_sector());             // 4
    for (const int luma : {20, 30, 40}) {             // at 5, 15 and 25, ten sectors each
        // The end of the file and the jump back lie far enough apart never to be read in one host frame.
        const auto start = static_cast<LBA>(disc.size());
        test::append(disc, test::flat_picture(luma));
        disc.push_back(test::end_of_file_sector());
        disc.insert(disc.end(), 3, test::blank_sector());
        disc.push_back(test::command_sector(0x40, test::msf_for(start)));
        disc.insert(disc.end(), 3, test::blank_sector());
    }
    return test::write_raw_disc(dir, disc).string();
}

// A key pressed and released at once (xdotool's "key") reaches the player through the key map:
// the choice takes that button's picture, not the time-out's.
TEST(WindowProgram, TappedKeyAnswersAChoice)
{
    const std::pair<const char*, int> taps[] = {{"Left", 30}, {"z", 40}};
    for (const auto& [key, luma] : taps) {
        SCOPED_TRACE(key);
        test::TempDir dir;
        WindowRun run("--no-gamepad --volume 0", choice_disc(dir));
        ASSERT_FALSE(run.id().empty()) << run.err();
        // The choice is armed once its first picture shows; then the key is tapped.
        const std::uint32_t waiting = test::flat_frame(5).pixels[0];
        bool shown = false;
        for (int i = 0; i < 100 && !shown; ++i) {
            const auto shot = test::capture_window(run.id());
            shown = shot && shot->width == 288 && shot->at(144, 108) == waiting;
            if (!shown) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ASSERT_TRUE(shown) << run.err();
        run.xdotool("windowfocus --sync " + run.id() + " key " + key);
        ASSERT_EQ(run.wait(300), 0) << run.err();
        const std::string err = run.err();
        EXPECT_NE(err.find("end of disc"), std::string::npos) << err;
        EXPECT_EQ(err.find("timeout"), std::string::npos) << err;
        EXPECT_NE(err.find(fmt::format("fb_crc={:08x}", test::frame_crc(test::flat_frame(luma)))), std::string::npos)
            << err;
    }
}

TEST(WindowProgram, TappedEscapeQuits)
{
    WindowRun run("--no-gamepad --volume 0");
    ASSERT_FALSE(run.id().empty()) << run.err();
    run.xdotool("windowfocus --sync " + run.id() + " key Escape");
    EXPECT_EQ(run.wait(200), 0) << run.err();
    EXPECT_NE(run.err().find("exit frames="), std::string::npos) << run.err();
    EXPECT_EQ(run.err().find("end of disc"), std::string::npos) << run.err();
}

// The window's picture, read back until `good` holds (at most 10 s); the last one read.
std::optional<test::Screenshot> capture_until(const WindowRun& run,
                                              const std::function<bool(const test::Screenshot&)>& good)
{
    std::optional<test::Screenshot> shot;
    for (int i = 0; i < 100; ++i) {
        shot = test::capture_window(run.id());
        if (shot && shot->width == 288 && good(*shot)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return shot;
}

bool has_white(const test::Screenshot& shot)
{
    return std::find(shot.pixels.begin(), shot.pixels.end(), 0xFFFFFFu) != shot.pixels.end();
}

// Paused on a flat picture: no host frame runs, the "Paused" message shows over the picture for as
// long as the pause lasts, the picture stays the same, and F12 writes the picture alone.
TEST(WindowHotkeysProgram, PauseHoldsThePictureAndTheScreenshotHasNoMessage)
{
    test::TempDir dir;
    WindowRun run("--no-gamepad --volume 0 --screenshot-dir '" + (dir / "shots").string() + "'", choice_disc(dir));
    ASSERT_FALSE(run.id().empty()) << run.err();
    const std::uint32_t flat = test::flat_frame(5).pixels[0];
    ASSERT_TRUE(capture_until(run, [&](const test::Screenshot& s) { return s.at(144, 108) == flat; }));
    run.xdotool("windowfocus --sync " + run.id() + " key p");
    const auto paused = run.wait_for_log("paused at host frame ");
    ASSERT_TRUE(paused) << run.err();
    const auto with_message = capture_until(run, has_white);
    ASSERT_TRUE(with_message && has_white(*with_message)) << "the message shows over the picture";
    // Past the 2 s of other messages "Paused" still shows; two pictures a second apart are the same,
    // and below the message's box (rows 4 to 16) they are the flat picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto first = test::capture_window(run.id());
    ASSERT_TRUE(first && first->width == 288);
    EXPECT_TRUE(has_white(*first)) << "still paused: the message still shows";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto second = test::capture_window(run.id());
    ASSERT_TRUE(second);
    EXPECT_EQ(first->pixels, second->pixels);
    const auto below_message = first->pixels.begin() + 20 * first->width;
    EXPECT_TRUE(std::all_of(below_message, first->pixels.end(), [&](std::uint32_t p) { return p == flat; }));

    run.xdotool("windowfocus --sync " + run.id() + " key F12");
    const auto saved = run.wait_for_log("screenshot saved: ");
    ASSERT_TRUE(saved) << run.err();
    const auto with_f12_message =
        capture_until(run, [&](const test::Screenshot& s) { return has_white(s) && s.pixels != first->pixels; });
    ASSERT_TRUE(with_f12_message && with_f12_message->pixels != first->pixels) << "the message of F12 shows";
    const auto png = test::read_png(*saved);
    ASSERT_TRUE(png.has_value()) << *saved;
    ASSERT_EQ(png->width, 288u);
    for (std::size_t i = 0; i < png->rgba.size(); i += 4) {
        const std::uint32_t rgb =
            static_cast<std::uint32_t>(png->rgba[i] << 16 | png->rgba[i + 1] << 8 | png->rgba[i + 2]);
        ASSERT_EQ(rgb, flat) << "pixel " << i / 4;
    }
    run.xdotool("windowfocus --sync " + run.id() + " key Pause");
    const auto resumed = run.wait_for_log("resumed at host frame ");
    ASSERT_TRUE(resumed) << run.err();
    EXPECT_EQ(*resumed, *paused) << "no host frame ran while paused";
    EXPECT_EQ(run.quit(), 0) << run.err();
}

TEST(WindowHotkeysProgram, F11TogglesTheScreenSizeAndBack)
{
    WindowRun run("--no-gamepad --volume 0 --scale 2");
    ASSERT_FALSE(run.id().empty()) << run.err();
    const auto size_becomes = [&](int width, int height) {
        for (int i = 0; i < 200; ++i) {
            const auto g = test::window_geometry(run.id());
            if (g && g->width == width && g->height == height) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(size_becomes(576, 432));
    run.xdotool("windowfocus --sync " + run.id() + " key F11");
    EXPECT_TRUE(size_becomes(1024, 768)) << run.err(); // the Xvfb screen
    run.xdotool("windowfocus --sync " + run.id() + " key F11");
    EXPECT_TRUE(size_becomes(576, 432)) << run.err();
    EXPECT_EQ(run.quit(), 0) << run.err();
    EXPECT_NE(run.err().find("fullscreen on"), std::string::npos);
    EXPECT_NE(run.err().find("fullscreen off"), std::string::npos);
}

// Tab held runs host frames at several times --fps, up to the --fast-forward cap.
TEST(WindowHotkeysProgram, FastForwardRunsSeveralTimesFasterUpToItsCap)
{
    // A low rate, so that a loaded machine running the sanitizer build still reaches several times it.
    WindowRun run("--no-gamepad --fps 5 --fast-forward 8");
    ASSERT_FALSE(run.id().empty()) << run.err();
    run.xdotool("windowfocus --sync " + run.id() + " keydown Tab");
    ASSERT_TRUE(run.wait_for_log("fast-forward on at host frame ")) << run.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    run.xdotool("keyup Tab");
    const auto off = run.wait_for_log("fast-forward off: ");
    ASSERT_TRUE(off) << run.err();
    // "N host frames in S s (R per second)"
    const std::size_t open = off->find('(');
    ASSERT_NE(open, std::string::npos) << *off;
    const double rate = std::stod(off->substr(open + 1));
    EXPECT_GT(rate, 3 * 5.0) << *off;
    EXPECT_LT(rate, 8 * 5.0 * 1.05) << *off;
    EXPECT_EQ(run.quit(), 0) << run.err();
}

// A key bound by --remap drives its button only.
TEST(WindowHotkeysProgram, RemappedKeyDoesNotFireItsHotkey)
{
    WindowRun run("--no-gamepad --volume 0 --remap a:p");
    ASSERT_FALSE(run.id().empty()) << run.err();
    ASSERT_TRUE(run.wait_for_log("hotkeys off (their keys drive console buttons through --remap): P (pause)"))
        << run.err();
    run.xdotool("windowfocus --sync " + run.id() + " key p");
    run.xdotool("key Pause");
    ASSERT_TRUE(run.wait_for_log("paused at host frame ")) << run.err();
    EXPECT_EQ(run.quit(), 0) << run.err();
    const std::string err = run.err();
    EXPECT_EQ(err.find("paused at host frame "), err.rfind("paused at host frame ")) << "only Pause paused";
    EXPECT_EQ(err.find("resumed at host frame "), std::string::npos) << "P did not pause or resume";
}

// F5, play on, F9: the window shows again the picture it showed at F5 (all read while paused, once
// the messages have gone).
TEST(WindowHotkeysProgram, QuickLoadShowsThePictureOfTheQuickSave)
{
    test::TempDir dir;
    WindowRun run("--no-gamepad --volume 0 --state-dir '" + (dir / "states").string() + "'");
    ASSERT_FALSE(run.id().empty()) << run.err();
    // A message lasts about 2 s; the pictures are read 2.5 s after the last one showed.
    const auto key = [&](const char* k) { run.xdotool("windowfocus --sync " + run.id() + " key " + k); };
    std::this_thread::sleep_for(std::chrono::seconds(1));
    key("p");
    ASSERT_TRUE(run.wait_for_count("paused at host frame ", 1)) << run.err();
    key("F5");
    ASSERT_TRUE(run.wait_for_log("saved state to slot 0: ")) << run.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto saved = test::capture_window(run.id());
    ASSERT_TRUE(saved.has_value());
    key("p");
    ASSERT_TRUE(run.wait_for_count("resumed at host frame ", 1)) << run.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    key("p");
    ASSERT_TRUE(run.wait_for_count("paused at host frame ", 2)) << run.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto later = test::capture_window(run.id());
    ASSERT_TRUE(later.has_value());
    EXPECT_NE(later->pixels, saved->pixels) << "the slideshow moved on";
    key("F9");
    ASSERT_TRUE(run.wait_for_log("loaded state from slot 0: ")) << run.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto loaded = test::capture_window(run.id());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->pixels, saved->pixels);
    EXPECT_EQ(run.quit(), 0) << run.err();
}

} // namespace
} // namespace marvex
