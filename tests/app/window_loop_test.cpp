// The window loop over a scripted window: set-up order and texts, buttons, overlay, pacing
// settings, the end conditions and the errors, with a real player on small mastered discs.
#include "app/files/presentation.hpp"
#include "app/sdl/pref_path.hpp"
#include "app/sdl/sdl_devices.hpp"
#include "app/window/window.hpp"
#include "app/window/window_loop.hpp"

#include "app/window/slot_names.hpp"
#include "core/common/path_names.hpp"

#include "core/common/log.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/app/simulated_audio.hpp"
#include "tests/app/window_test_support.hpp"

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace marvex {
namespace {

// What the scripted window saw and what it does.
struct Script {
    // Keys held while the given number of presents has been made.
    std::function<std::set<HostKey>(std::size_t presents)> keys = [](std::size_t) { return std::set<HostKey>{}; };
    // Zero closes the window before the first present, so a run does only its set-up and its exit;
    // SIZE_MAX means the user never closes it.
    std::size_t close_after = SIZE_MAX;     // the user closes the window after this many presents
    // Presents before this one succeed and are recorded, so 1 means one good image and then the
    // error.
    std::size_t fail_present_at = SIZE_MAX; // this present (counted from 0) fails
    bool fail_create = false;
    bool fail_screen = false;
    // Smaller than the 1600 x 1200 that primary_screen_size reports, so a test can tell which of
    // the two sizes was used.
    std::optional<ScreenArea> usable = ScreenArea{{0, 0}, {1600, 1160}}; // none: the platform cannot tell

    // One full copy per successful present. Its size is also the script's clock: keys, close_after
    // and fail_present_at are all measured against it.
    std::vector<PresentationImage> presented;
    // The specs of the windows that were really created; a failed creation leaves no entry.
    std::vector<WindowSpec> created;
    bool topmost = false;
};

// Keeps no state of its own: what it reports is read from the Script and what it receives is
// written there. The run owns the window, so the test reads the results from the Script, which
// must outlive the window.
class ScriptedWindow final : public Window {
public:
    explicit ScriptedWindow(Script& s) : m_s(s) {}
    bool is_open() const override { return m_s.presented.size() < m_s.close_after; }
    // Asks the script anew on every call, so a key can go down between two presents without any
    // event being sent.
    bool is_key_down(HostKey key) const override { return m_s.keys(m_s.presented.size()).contains(key); }
    void make_topmost_at_origin() override { m_s.topmost = true; }
    Result<void, std::string> present(std::span<const std::uint32_t> pixels) override
    {
        // Tested before the image is stored, so a failed present does not count as made.
        if (m_s.presented.size() == m_s.fail_present_at) {
            return fail(std::string("device lost"));
        }
        // The span only refers to the caller's pixels, so they are copied to let the tests compare
        // images after the run.
        m_s.presented.emplace_back(pixels.begin(), pixels.end());
        return {};
    }
    // Returns at once instead of waiting, as no event can ever arrive here. The functions below
    // are equally passive: no presses, no dropped files, and redraws or fullscreen changes that
    // succeed without being recorded.
    void wait_events(std::chrono::milliseconds /*timeout*/) override {}
    void set_message(std::string /*text*/) override {}
    std::vector<HostKey> take_presses() override { return {}; }
    std::vector<std::filesystem::path> take_dropped_files() override { return {}; }
    Result<void, std::string> redraw() override { return {}; }
    Result<void, std::string> set_fullscreen(bool /*on*/, ClientSize /*windowed*/) override { return {}; }

private:
    Script& m_s;
};

// Hands out scripted windows that share this platform's Script. Each failure is switched on
// separately, so a test can break one step of the set-up and leave the others working.
class ScriptedPlatform final : public WindowPlatform {
public:
    explicit ScriptedPlatform(Script& s) : m_s(s) {}
    Result<ClientSize, std::string> primary_screen_size() override
    {
        if (m_s.fail_screen) {
            return fail(std::string("no screen"));
        }
        return ClientSize{1600, 1200};
    }
    // The qualified name is needed: a plain user_data_folder() would find this member first and
    // call itself without end.
    Result<std::filesystem::path, std::string> user_data_folder() override { return marvex::user_data_folder(); }
    Result<ScreenArea, std::string> usable_screen_area() override
    {
        // An unset area is reported as an error, the way a platform says that it cannot tell.
        if (!m_s.usable) {
            return fail(std::string("no usable area"));
        }
        return *m_s.usable;
    }
    Result<std::unique_ptr<Window>, std::string> create_window(const WindowSpec& window_spec) override
    {
        if (m_s.fail_create) {
            return fail(std::string("no display"));
        }
        m_s.created.push_back(window_spec);
        return std::unique_ptr<Window>(std::make_unique<ScriptedWindow>(m_s));
    }

private:
    Script& m_s;
};

// No audio device and no gamepad, whatever the options say.
class NoDevices final : public FrontendDevices {
public:
    std::optional<AudioOutput> open_audio(std::uint8_t /*volume*/, std::chrono::milliseconds /*latency*/) override
    {
        return std::nullopt;
    }
    std::unique_ptr<Gamepad> open_gamepad() override { return nullptr; }
};

// The starting point of the options in these tests; each test then changes only the fields it is
// about.
Cli quick_cli()
{
    Cli cli;
    cli.fps = 1000;           // 1 ms frames keep the runs short
    cli.state_dir = "states"; // named at start-up, never made: no run saves a state
    return cli;
}

// A picture whose end sector also ends the file: the disc ends on the first host frame.
Player one_frame_disc()
{
    // The flag goes on the last sector, which closes the picture, and has to be set before
    // raw_image builds the image from the sectors.
    std::vector<test::SectorSpec> disc = test::flat_picture(10);
    disc.back().subheader.submode |= 0x80;
    Player player;
    player.load_image(test::raw_image(disc));
    return player;
}

// One picture, then a jump back to it: the disc plays on for ever, one host frame after another.
Player looping_disc()
{
    std::vector<test::SectorSpec> disc = test::flat_picture(10);
    disc.push_back(test::blank_sector());
    disc.push_back(test::command_sector(0x40, test::msf_for(0)));
    disc.insert(disc.end(), 3, test::blank_sector());
    Player player;
    player.load_image(test::raw_image(disc));
    return player;
}

// Rows follow one another without gaps, so the pixel at 276,188 of the 288 wide image is element
// 188 * 288 + 276 = 54420.
std::uint32_t at(const PresentationImage& image, int x, int y)
{
    return image[static_cast<std::size_t>(y * kPresentationWidth + x)];
}

TEST(WindowLoop, DiscEndingOnTheFirstFrameStillRunsNineFrames)
{
    // Made before the run, so that the start-up lines are captured too.
    test::LogCapture log;
    Script s;
    Player player = one_frame_disc();
    // Dereferencing the temporary pointers gives objects that live until the end of this full
    // expression, which covers the whole run. Only the Script and the player are needed
    // afterwards.
    ASSERT_TRUE(
        run_window_on(quick_cli(), player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>())
            .has_value());
    // The disc ends on the first host frame, yet eight more images are presented before the loop
    // stops.
    EXPECT_EQ(s.presented.size(), 9u);
    const std::filesystem::path slots =
        std::filesystem::path("states") / disc_state_folder("disc", *player.disc_identity());
    // The exact list in order: no line may be added, lost or moved. The exit line is built from
    // the player after the run, so it holds the final statistics.
    const std::vector<std::string> expected{
        "Window 288x216 fps=1000 volume=100  Esc=quit  Arrows  Z=A  X=B  Enter=Start  RShift=Select",
        "quick-save slots: " + display_path(slots), "end of disc", "exit " + player.stats_line()};
    EXPECT_EQ(log.messages(kLogMain), expected);
    EXPECT_TRUE(log.messages(kLogGamepad).empty()) << "no gamepad: no gamepad line at all";
    // The presented image is the stretched frame buffer.
    const FrameBuffer fb = test::flat_frame(10);
    // Corner maps to corner: the frame buffer is 248 pixels wide and the image 288, so the last
    // pixel of row 215 is column 247 in one and 287 in the other.
    EXPECT_EQ(at(s.presented.back(), 0, 0), fb.pixels[0]);
    EXPECT_EQ(at(s.presented.back(), 287, 215), fb.pixels[215 * 248 + 247]);
}

TEST(WindowLoop, EscapeOrCloseEndsTheLoopAtTheNextIteration)
{
    struct Case {
        const char* name;
        std::size_t escape_from; // presents after which Escape is held
        std::size_t close_after;
        std::size_t expected_presents;
    };
    // Both conditions are tested before a frame is presented: Escape held from the start gives no
    // image at all, and Escape held once 3 images are out prevents the fourth.
    const Case cases[] = {
        {"escape_at_start", 0, SIZE_MAX, 0}, {"escape_after_3", 3, SIZE_MAX, 3}, {"closed_after_2", SIZE_MAX, 2, 2}};
    for (const Case& c : cases) {
        test::LogCapture log;
        Script s;
        // SIZE_MAX presents are never reached, so in the closing case Escape stays up and only the
        // window can end the loop.
        s.keys = [&](std::size_t n) { return n >= c.escape_from ? std::set{HostKey::Escape} : std::set<HostKey>{}; };
        s.close_after = c.close_after;
        Player player; // no disc: NoStream every frame, which never ends the loop by itself
        ASSERT_TRUE(
            run_window_on(quick_cli(), player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>())
                .has_value());
        EXPECT_EQ(s.presented.size(), c.expected_presents) << c.name;
        EXPECT_EQ(log.messages(kLogMain).back(), "exit " + player.stats_line()) << c.name;
    }
}

// SIGINT or SIGTERM (on Windows Ctrl+C or Ctrl+Break) ends the loop cleanly: a warning, the exit
// line, and the signal's status; without one the status is 0.
TEST(WindowLoop, StopSignalEndsTheRunWithItsStatus)
{
    struct Case {
        std::optional<StopSignal> signal;
        int status;
        std::string warning;
    };
    // The statuses follow the shell convention of 128 plus the signal number: 128 + 2 for SIGINT
    // and 128 + 15 for SIGTERM.
    const Case cases[] = {
        {StopSignal::Interrupt, 130, "stop=SIGINT at host_frame 3"},
        {StopSignal::Terminate, 143, "stop=SIGTERM at host_frame 3"},
        {std::nullopt, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        test::LogCapture log;
        Script s;
        // Ends the run that gets no signal, as the disc itself never ends. With a signal the loop
        // must stop earlier, at 3 images, which shows that the signal did it.
        s.close_after = 6;
        Player player = looping_disc();
        // The signal comes while the third host frame runs.
        const StopCheck stop = [&]() -> std::optional<StopSignal> {
            // Keeps reporting the signal once 3 images have been presented; before that, and in
            // the case without a signal, it reports none.
            return s.presented.size() >= 3 ? c.signal : std::nullopt;
        };
        test::SimulatedClock clock;
        const auto status = run_window_on(quick_cli(), player, *std::make_unique<ScriptedPlatform>(s),
                                          *std::make_unique<NoDevices>(), clock, stop);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, c.status);
        EXPECT_EQ(s.presented.size(), c.signal ? 3u : 6u);
        const auto lines = log.lines();
        // The whole line is compared, with level and category. In the case without a signal the
        // text is empty, and no line is expected to match.
        const bool warned = std::find(lines.begin(), lines.end(), "warning marvex: " + c.warning) != lines.end();
        EXPECT_EQ(warned, c.signal.has_value()) << fmt::format("{}", fmt::join(lines, "\n"));
        EXPECT_EQ(lines.back(), "info marvex: exit " + player.stats_line());
    }
}

TEST(WindowLoop, StatisticsEverySixtyFrames)
{
    test::LogCapture log;
    Script s;
    // One frame more than the second progress line needs; the third would come only at frame 180.
    s.close_after = 121;
    Player player = looping_disc();
    ASSERT_TRUE(
        run_window_on(quick_cli(), player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>())
            .has_value());
    // The statistics of the moment: those of the same disc after 60 and 120 host frames.
    Player reference = looping_disc();
    std::vector<std::string> expected;
    for (int frame = 1; frame <= 120; ++frame) {
        reference.step_frame();
        if (frame % 60 == 0) {
            expected.push_back(fmt::format("f{} {}", frame, reference.stats_line()));
        }
    }
    const auto lines = log.messages(kLogMain);
    // Must stop the test on a mismatch, since the lines are then read by index.
    ASSERT_EQ(lines.size(), 5u); // the Window and quick-save slots lines, two progress lines, exit
    EXPECT_EQ(lines[2], expected[0]);
    EXPECT_EQ(lines[3], expected[1]);
}

TEST(WindowLoop, OverlayShowsTheMergedButtonsOfTheSameFrame)
{
    struct Case {
        bool swap;
        std::set<HostKey> held;
        std::vector<std::pair<int, int>> lit; // top-left corners of squares that must be lit
        std::uint32_t colour;
    };
    // Z stands for A, whose square is at 276,188; with the swap the same key lights the B square
    // at 264,200. The colour of the first case is not used, as nothing is lit there.
    const Case cases[] = {
        {false, {}, {}, 0},
        {false, {HostKey::Z}, {{276, 188}}, 0xFF9F1A},
        {true, {HostKey::Z}, {{264, 200}}, 0xFF9F1A},
        {false, {HostKey::Up, HostKey::Enter}, {{24, 176}, {160, 204}}, 0x00D8FF},
    };
    // All eight corners, so that each case also checks that the squares of buttons not held stay
    // grey.
    const std::pair<int, int> squares[] = {{24, 176},  {12, 188},  {36, 188},  {24, 200},
                                           {128, 204}, {160, 204}, {276, 188}, {264, 200}};
    for (const Case& c : cases) {
        Script s;
        s.keys = [&](std::size_t) { return c.held; };
        s.close_after = 2;
        Cli cli = quick_cli();
        cli.show_gamepad = true;
        cli.swap_ab = c.swap;
        Player player;
        ASSERT_TRUE(run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>())
                        .has_value());
        ASSERT_EQ(s.presented.size(), 2u);
        for (const auto& [x, y] : squares) {
            const bool lit = std::find(c.lit.begin(), c.lit.end(), std::pair{x, y}) != c.lit.end();
            // The last pixel of the 8 x 8 square stands for the whole square.
            EXPECT_EQ(at(s.presented[1], x + 7, y + 7), lit ? c.colour : 0x404040u) << x << "," << y;
        }
        EXPECT_EQ(at(s.presented[1], 0, 0), 0u) << "the rest is the (black) frame buffer";
    }
}

// The "Window ..." line stays the same whatever the bindings; the line after it names the keys that
// --remap and --swap-ab bound, and there is none without them.
TEST(WindowLoop, BoundKeysFollowTheFixedStartUpLine)
{
    struct Case {
        const char* name;
        std::vector<Remapping> remaps;
        bool swap;
        std::optional<std::string> keys;
    };
    // In the remapped case Space takes the place of Z for A, while B keeps X. The fixed line still
    // says Z=A, as it does not follow the bindings.
    const Case cases[] = {
        {"default", {}, false, std::nullopt},
        {"swapped", {}, true, "keys: up=Up down=Down left=Left right=Right a=X b=Z start=Enter select=RShift"},
        {"remapped",
         {{PlaydiaButton::A, HostKey::Space}},
         false,
         "keys: up=Up down=Down left=Left right=Right a=Space b=X start=Enter select=RShift"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        Script s;
        // No frame runs, so the log holds only the start-up lines and the exit line. Without a
        // disc there is no quick-save line either.
        s.close_after = 0;
        Cli cli = quick_cli();
        cli.remappings = c.remaps;
        cli.swap_ab = c.swap;
        Player player;
        ASSERT_TRUE(run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>())
                        .has_value());
        std::vector<std::string> expected{
            "Window 288x216 fps=1000 volume=100  Esc=quit  Arrows  Z=A  X=B  Enter=Start  RShift=Select"};
        if (c.keys) {
            expected.push_back(*c.keys);
        }
        expected.push_back("exit " + player.stats_line());
        EXPECT_EQ(log.messages(kLogMain), expected);
    }
}

TEST(WindowLoop, WindowSettingsFollowTheOptions)
{
    Script s;
    s.close_after = 0;
    Cli cli = quick_cli();
    cli.scale = 2;
    // Logged as 0, just as it was given, although the pacing treats 0 like 1.
    cli.fps = 0;
    Player player;
    test::LogCapture log;
    ASSERT_TRUE(
        run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>()).has_value());
    ASSERT_EQ(s.created.size(), 1u);
    EXPECT_EQ(s.created[0].title, "Marvex");
    EXPECT_EQ(s.created[0].size, (ClientSize{576, 432}));
    EXPECT_EQ(s.created[0].resizable, Resizable::Yes);
    EXPECT_FALSE(s.topmost);
    // Read before the second run below, whose lines go to the same capture.
    EXPECT_EQ(log.messages(kLogMain).front(),
              "Window 576x432 fps=0 volume=100  Esc=quit  Arrows  Z=A  X=B  Enter=Start  RShift=Select");

    Script full;
    full.close_after = 0;
    cli.fullscreen = true;
    cli.fps = 30;
    ASSERT_TRUE(run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(full), *std::make_unique<NoDevices>())
                    .has_value());
    // The full primary screen, not the usable 1600 x 1160, and not the scale of 2 that is still
    // set in the options.
    EXPECT_EQ(full.created[0].size, (ClientSize{1600, 1200}));
    EXPECT_EQ(full.created[0].resizable, Resizable::No);
    EXPECT_TRUE(full.topmost);
}

// A window larger than the screen's usable area opens at the largest scale that fits, with one
// warning; it stands centred in that area.
TEST(WindowLoop, ScaleIsReducedToFitTheUsableScreenArea)
{
    struct Case {
        const char* name;
        std::uint32_t scale;
        std::optional<ScreenArea> usable;
        ClientSize size;
        std::optional<ScreenPoint> place;
        std::vector<std::string> warnings;
    };
    // The first window would be 2304 x 1728; scale 4 is the largest that fits, and the spare 128 x
    // 160 pixels put it at 64,80. Without a known usable area the asked scale is kept, no position
    // is set and there is no warning: that failure does not end the run.
    const std::vector<Case> cases{
        {"too large",
         8,
         ScreenArea{{0, 0}, {1280, 1024}},
         {1152, 864},
         ScreenPoint{64, 80},
         {"warning marvex: --scale 8 makes a 2304x1728 window, larger than the screen's usable area of 1280x1024: "
          "using --scale 4 (1152x864)"}},
        {"fits below a panel", 2, ScreenArea{{0, 32}, {1920, 1048}}, {576, 432}, ScreenPoint{672, 340}, {}},
        {"no usable area known", 8, std::nullopt, {2304, 1728}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        Script s;
        s.usable = c.usable;
        s.close_after = 0;
        Cli cli = quick_cli();
        cli.scale = c.scale;
        Player player;
        ASSERT_TRUE(run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>())
                        .has_value());
        ASSERT_EQ(s.created.size(), 1u);
        EXPECT_EQ(s.created[0].size, c.size);
        EXPECT_EQ(s.created[0].position, c.place);
        std::vector<std::string> warnings;
        // Collected from all categories, so an unexpected warning from elsewhere fails the case
        // too.
        for (const std::string& line : log.lines()) {
            if (line.starts_with("warning ")) {
                warnings.push_back(line);
            }
        }
        EXPECT_EQ(warnings, c.warnings);
        // The line names the size really used, after any reduction, not the one asked for.
        const std::string window_line =
            fmt::format("Window {}x{} fps=1000 volume=100  Esc=quit  Arrows  Z=A  X=B  Enter=Start  RShift=Select",
                        c.size.width, c.size.height);
        const auto lines = log.messages(kLogMain);
        EXPECT_NE(std::find(lines.begin(), lines.end(), window_line), lines.end());
    }
}

TEST(WindowLoop, FramesFollowTheScheduleOfTheFrameRate)
{
    using namespace std::chrono_literals;
    const std::pair<std::uint32_t, std::chrono::nanoseconds> cases[] = {
        {0, 1s}, {1, 1s}, {30, 33'333'333ns}, {60, 16'666'666ns}, {1000, 1ms}};
    for (const auto& [fps, frame] : cases) {
        Script s;
        s.close_after = 10;
        Cli cli = quick_cli();
        cli.fps = fps;
        Player player;
        // The run takes its time from this clock, so the elapsed time can be compared to the
        // nanosecond.
        test::SimulatedClock clock;
        const auto begin = clock.now();
        ASSERT_TRUE(
            run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>(), clock)
                .has_value());
        EXPECT_EQ(s.presented.size(), 10u) << fps;
        // Ten full frames, the last one included: at 30 frames per second 10 * 33'333'333 =
        // 333'333'330 ns. The rounding of one frame is carried through and not made up for.
        EXPECT_EQ(clock.now() - begin, 10 * frame) << fps;
    }
}

TEST(WindowLoop, PlatformFailuresAreWrappedWithTheirContext)
{
    // The message tells which step failed and the single cause is the platform's own text.
    // Creation and screen size share a message, so only the cause tells them apart.
    struct Case {
        const char* name;
        std::function<void(Script&, Cli&)> arrange;
        std::string message;
        std::string cause;
    };
    const Case cases[] = {
        {"create", [](Script& s, Cli&) { s.fail_create = true; }, "failed to create window", "no display"},
        {"screen",
         [](Script& s, Cli& c) {
             s.fail_screen = true;
             // Needed for this case: fullscreen is the mode in which the window takes its size
             // from the primary screen.
             c.fullscreen = true;
         },
         "failed to create window", "no screen"},
        {"present", [](Script& s, Cli&) { s.fail_present_at = 1; }, "update window", "device lost"},
    };
    for (const Case& c : cases) {
        Script s;
        Cli cli = quick_cli();
        c.arrange(s, cli);
        Player player;
        const auto r =
            run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>());
        // The error may be read only when the result holds no value, so the test stops here
        // otherwise.
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error().message, c.message) << c.name;
        EXPECT_EQ(r.error().causes, std::vector<std::string>{c.cause}) << c.name;
    }
}

TEST(WindowLoop, SamplesAreTakenEveryFrameWithoutAudio)
{
    std::vector<test::SectorSpec> disc;
    for (int i = 0; i < 6; ++i) {
        disc.push_back(test::constant_sound(3));
    }
    Player player;
    player.load_image(test::raw_image(disc));
    Script s;
    s.close_after = 2;
    ASSERT_TRUE(
        run_window_on(quick_cli(), player, *std::make_unique<ScriptedPlatform>(s), *std::make_unique<NoDevices>())
            .has_value());
    // Without this check the next one would prove nothing, as a player that decoded no sound has
    // no samples left either.
    EXPECT_GT(player.audio_sec(), 0u) << "the frames decoded sound";
    EXPECT_TRUE(player.audio_samples().empty()) << "no audio output: taken and discarded";
}

// Counts what the set-up opens and how often the loop reads the gamepad.
class CountingDevices final : public FrontendDevices {
public:
    // Counts into the CountingDevices object that made it, by reference: the pad goes to the run,
    // but the count must be readable afterwards, so that object must outlive the pad.
    class CountedPad final : public Gamepad {
    public:
        explicit CountedPad(int& polls) : m_polls(polls) {}
        ButtonSet poll(SwapAb /*swap*/) override
        {
            ++m_polls;
            return {};
        }
        PadHotkeys hotkeys() const override { return {}; }

    private:
        int& m_polls;
    };

    std::optional<AudioOutput> open_audio(std::uint8_t volume, std::chrono::milliseconds latency) override
    {
        audio_opened.emplace_back(volume, latency);
        // Having no output is not an error: the run goes on without sound and the arguments have
        // been recorded.
        return std::nullopt;
    }
    std::unique_ptr<Gamepad> open_gamepad() override
    {
        ++gamepads_opened;
        return std::make_unique<CountedPad>(pad_polls);
    }

    int pad_polls = 0;
    std::vector<std::pair<std::uint8_t, std::chrono::milliseconds>> audio_opened;
    int gamepads_opened = 0;
};

TEST(WindowLoop, DevicesAreOpenedAsTheOptionsSay)
{
    for (const bool no_gamepad : {false, true}) {
        SCOPED_TRACE(no_gamepad);
        Script s;
        s.close_after = 1;
        Player player;
        Cli cli = quick_cli();
        cli.volume = 40;
        cli.audio_latency = 70;
        cli.no_gamepad = no_gamepad;
        // A named object, unlike the temporaries in the other tests, because its counters are read
        // after the run.
        CountingDevices devices;
        ASSERT_TRUE(run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), devices).has_value());
        using Opened = std::pair<std::uint8_t, std::chrono::milliseconds>;
        // Audio is asked for exactly once, with volume and latency passed on unchanged and the
        // latency in milliseconds, whether or not the gamepad is turned off.
        EXPECT_EQ(devices.audio_opened, (std::vector<Opened>{{40, std::chrono::milliseconds(70)}}));
        EXPECT_EQ(devices.gamepads_opened, no_gamepad ? 0 : 1);
        // With --no-gamepad the pad is never opened, so there is nothing to poll. Otherwise one
        // image was presented and one poll is expected.
        EXPECT_EQ(devices.pad_polls, no_gamepad ? 0 : static_cast<int>(s.presented.size()))
            << "the pad is read once every host frame";
    }
}

TEST(WindowLoop, SdlGamepadIsStarted)
{
    test::ScopedEnv no_real_pads("SDL_JOYSTICK_DISABLE_UDEV", "1");
    test::LogCapture log;
    Script s;
    s.close_after = 1;
    Player player;
    Cli cli = quick_cli();
    cli.volume = 0; // the real devices: no sound device in a test
    ASSERT_TRUE(
        run_window_on(cli, player, *std::make_unique<ScriptedPlatform>(s), *sdl_frontend_devices()).has_value());
    EXPECT_EQ(log.messages(kLogGamepad), std::vector<std::string>{"Gamepad support enabled"});
    // SDL keeps its state for the whole process, so what this run started is shut down before
    // other tests follow.
    SDL_Quit();
}

} // namespace
} // namespace marvex
