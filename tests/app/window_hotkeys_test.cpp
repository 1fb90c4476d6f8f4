// The window's hotkeys over a scripted window and pad: pause and frame advance, fast-forward and its
// pacing, quick save and load with slots, failures that only warn, the keys `--remap` takes over,
// and the pad's hotkeys, with a real player on small mastered discs.
#include "app/files/presentation.hpp"
#include "app/sdl/pref_path.hpp"
#include "app/timing/frame_pacer.hpp"
#include "app/window/slot_names.hpp"
#include "app/window/window.hpp"
#include "app/window/window_loop.hpp"

#include "core/common/log.hpp"
#include "core/common/path_names.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/app/simulated_audio.hpp"
#include "tests/app/window_test_support.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace marvex {
namespace {

using namespace std::chrono_literals;

// A window whose keys follow a script by event round (every present or wait takes the events once:
// a key held in a round and not in the one before is a press), recording what it was asked to do.
struct Script {
    std::map<std::size_t, std::set<HostKey>> keys; // held during the given rounds
    // Pressed and let go again before the given rounds' events are taken, in this order: each is a
    // press, and counts as held for that round.
    std::map<std::size_t, std::vector<HostKey>> taps;
    std::map<std::size_t, std::vector<std::filesystem::path>> drops; // files dropped before the rounds
    std::map<std::size_t, PadHotkeys> pad;                           // pad hotkeys during the given rounds
    std::size_t close_after = 40; // the user closes the window after this many rounds
    std::size_t rounds = 0;
    std::vector<PresentationImage> presented;
    std::vector<std::size_t> presented_at; // round of each present
    std::vector<std::string> messages;     // every non-empty message set
    std::vector<bool> fullscreen;
    std::size_t waits = 0;
    std::vector<std::string> shown;        // the message over the picture at the end of each round
    test::SimulatedClock* clock = nullptr; // a wait lets this clock run to its time-out
};

class ScriptedWindow final : public Window {
public:
    explicit ScriptedWindow(Script& s) : m_s(s) {}
    bool is_open() const override { return m_s.rounds < m_s.close_after; }
    bool is_key_down(HostKey key) const override
    {
        const auto tapped = m_s.taps.find(m_s.rounds);
        if (tapped != m_s.taps.end() &&
            std::find(tapped->second.begin(), tapped->second.end(), key) != tapped->second.end()) {
            return true;
        }
        const auto held = m_s.keys.find(m_s.rounds);
        return held != m_s.keys.end() && held->second.contains(key);
    }
    void make_topmost_at_origin() override {}
    Result<void, std::string> present(std::span<const std::uint32_t> pixels) override
    {
        m_s.presented.emplace_back(pixels.begin(), pixels.end());
        m_s.presented_at.push_back(m_s.rounds);
        next_round();
        return {};
    }
    void wait_events(std::chrono::milliseconds timeout) override
    {
        ++m_s.waits;
        if (m_s.clock != nullptr) {
            m_s.clock->advance(timeout); // no event came before the time-out
        }
        next_round();
    }
    std::vector<HostKey> take_presses() override { return std::exchange(m_presses, {}); }
    std::vector<std::filesystem::path> take_dropped_files() override { return std::exchange(m_dropped, {}); }
    void set_message(std::string text) override
    {
        m_message = text;
        if (!text.empty()) {
            m_s.messages.push_back(std::move(text));
        }
    }
    Result<void, std::string> redraw() override { return {}; }
    Result<void, std::string> set_fullscreen(bool on, ClientSize /*windowed*/) override
    {
        m_s.fullscreen.push_back(on);
        return {};
    }

private:
    void next_round()
    {
        m_s.shown.push_back(m_message);
        const std::set<HostKey> before = held(m_s.rounds);
        ++m_s.rounds;
        for (const HostKey key : held(m_s.rounds)) {
            if (!before.contains(key)) {
                m_presses.push_back(key);
            }
        }
        if (const auto tapped = m_s.taps.find(m_s.rounds); tapped != m_s.taps.end()) {
            m_presses.insert(m_presses.end(), tapped->second.begin(), tapped->second.end());
        }
        if (const auto dropped = m_s.drops.find(m_s.rounds); dropped != m_s.drops.end()) {
            m_dropped.insert(m_dropped.end(), dropped->second.begin(), dropped->second.end());
        }
    }
    std::set<HostKey> held(std::size_t round) const
    {
        const auto keys = m_s.keys.find(round);
        return keys == m_s.keys.end() ? std::set<HostKey>{} : keys->second;
    }

    Script& m_s;
    std::vector<HostKey> m_presses;
    std::vector<std::filesystem::path> m_dropped;
    std::string m_message;
};

class ScriptedPlatform final : public WindowPlatform {
public:
    explicit ScriptedPlatform(Script& s) : m_s(s) {}
    Result<ClientSize, std::string> primary_screen_size() override { return ClientSize{1600, 1200}; }
    Result<ScreenArea, std::string> usable_screen_area() override { return ScreenArea{{0, 0}, {1600, 1200}}; }
    // SDL's data folder, which the tests place with XDG_DATA_HOME.
    Result<std::filesystem::path, std::string> user_data_folder() override { return marvex::user_data_folder(); }
    Result<std::unique_ptr<Window>, std::string> create_window(const WindowSpec&) override
    {
        return std::unique_ptr<Window>(std::make_unique<ScriptedWindow>(m_s));
    }

private:
    Script& m_s;
};

// No sound; a pad whose hotkeys follow the script.
class ScriptedDevices final : public FrontendDevices {
public:
    explicit ScriptedDevices(Script& s) : m_s(s) {}
    class Pad final : public Gamepad {
    public:
        explicit Pad(Script& s) : m_s(s) {}
        ButtonSet poll(SwapAb /*swap*/) override { return {}; }
        PadHotkeys hotkeys() const override
        {
            const auto h = m_s.pad.find(m_s.rounds);
            return h == m_s.pad.end() ? PadHotkeys{} : h->second;
        }

    private:
        Script& m_s;
    };
    std::optional<AudioOutput> open_audio(std::uint8_t, std::chrono::milliseconds) override { return std::nullopt; }
    std::unique_ptr<Gamepad> open_gamepad() override { return std::make_unique<Pad>(m_s); }

private:
    Script& m_s;
};

// Twelve flat pictures of rising luma, then a jump back to the first: the picture changes every
// host frame or two, and the disc never ends.
Player changing_disc()
{
    std::vector<test::SectorSpec> disc;
    for (int luma = 5; luma <= 60; luma += 5) {
        test::append(disc, test::flat_picture(luma));
    }
    disc.push_back(test::blank_sector());
    disc.push_back(test::command_sector(0x40, test::msf_for(0)));
    disc.insert(disc.end(), 3, test::blank_sector());
    Player player;
    player.load_image(test::raw_image(disc));
    return player;
}

struct HotkeyRun {
    test::TempDir dir;
    Cli cli;
    Script s;
    test::SimulatedClock clock;
    Player player = changing_disc();

    HotkeyRun()
    {
        cli.fps = 30;
        cli.disc = "/discs/changing.bin";
        cli.state_dir = dir / "states";
        cli.screenshot_dir = dir / "shots";
        s.clock = &clock;
    }
    bool go()
    {
        ScriptedPlatform platform(s);
        ScriptedDevices devices(s);
        return run_window_on(cli, player, platform, devices, clock).has_value();
    }
    std::filesystem::path slot_file(int slot) const
    {
        return *cli.state_dir / disc_state_folder(*cli.disc, *player.disc_identity()) / slot_file_name(slot);
    }
};

// The host frame a log line "<prefix>N" names.
std::optional<std::uint64_t> frame_after(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoull(line.substr(prefix.size()));
        }
    }
    return std::nullopt;
}

TEST(WindowHotkeys, PauseRunsNoHostFrameAndFrameAdvanceRunsOneEach)
{
    test::LogCapture log;
    HotkeyRun r;
    // P at round 3; N at round 6, and held through rounds 10 to 12 (one press); Pause at round 14.
    r.s.keys = {{3, {HostKey::P}},  {6, {HostKey::N}},  {10, {HostKey::N}},
                {11, {HostKey::N}}, {12, {HostKey::N}}, {14, {HostKey::Pause}}};
    r.s.close_after = 18;
    ASSERT_TRUE(r.go());
    const auto lines = log.messages(kLogMain);
    const auto paused = frame_after(lines, "paused at host frame ");
    const auto resumed = frame_after(lines, "resumed at host frame ");
    ASSERT_TRUE(paused && resumed) << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_EQ(*resumed, *paused + 2) << "two presses of N, two host frames";
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("frame advance"); }),
        2);
    EXPECT_GT(r.s.waits, 4u) << "paused, the loop waits for events instead of presenting";
    // From the pause (read after round 2's present) to the resume (read in round 14) only the two
    // frame advances presented.
    const auto during = std::count_if(r.s.presented_at.begin(), r.s.presented_at.end(),
                                      [](std::size_t round) { return round > 2 && round < 14; });
    EXPECT_EQ(during, 2);
    EXPECT_EQ(r.s.messages.front(), "Paused");
    EXPECT_NE(std::find(r.s.messages.begin(), r.s.messages.end(), "Resumed"), r.s.messages.end());
}

// Paused, "Paused" stays over the picture; a message shown meanwhile (N's "Frame N") has its two
// seconds, then "Paused" is back. Each paused round waits 250 ms.
TEST(WindowHotkeys, PausedMessageStaysWhilePaused)
{
    HotkeyRun r;
    r.s.keys = {{2, {HostKey::P}}, {20, {HostKey::N}}, {50, {HostKey::P}}};
    r.s.close_after = 55;
    ASSERT_TRUE(r.go());
    ASSERT_GE(r.s.shown.size(), 55u);
    const std::string frame = "Frame 3"; // paused after the host frames of rounds 0 and 1
    for (std::size_t round = 2; round < 50; ++round) {
        SCOPED_TRACE(round);
        if (round < 21 || round >= 35) {
            EXPECT_EQ(r.s.shown[round], "Paused");
        } else if (round < 25) {
            EXPECT_EQ(r.s.shown[round], frame);
        } else {
            EXPECT_TRUE(r.s.shown[round] == frame || r.s.shown[round] == "Paused") << r.s.shown[round];
        }
    }
    EXPECT_EQ(r.s.shown[50], "Resumed");
}

// Six taps of F7 taken in one round (12 ms apart, within one host frame) are six slot changes, as
// they are while paused, when every round waits for events.
TEST(WindowHotkeys, EveryTapCounts)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        HotkeyRun r;
        if (paused) {
            r.s.keys = {{2, {HostKey::P}}};
        }
        r.s.taps = {{4, std::vector<HostKey>(6, HostKey::F7)}};
        r.s.close_after = 8;
        ASSERT_TRUE(r.go());
        std::vector<std::string> expected;
        if (paused) {
            expected.emplace_back("Paused");
        }
        for (int slot = 1; slot <= 6; ++slot) {
            expected.push_back(fmt::format("Slot {}: empty", slot));
        }
        EXPECT_EQ(r.s.messages, expected);
    }
}

// A picture at luma 5, then a choice: a leads to a picture at luma 40; with nothing pressed, the
// time-out after 300 host frames leads to one at luma 20. Each ends the file and jumps back to
// itself, so that it keeps showing.
Player choice_disc()
{
    std::vector<test::SectorSpec> disc;
    test::append(disc, test::flat_picture(5)); // 0-1
    disc.push_back(test::blank_sector());      // 2
    std::array<test::Msf, 7> dest{};
    dest[0] = test::msf_for(5);                       // start
    dest[5] = test::msf_for(15);                      // a
    disc.push_back(test::command_sector(0x50, dest)); // 3
    disc.push_back(test::blank_sector());             // 4
    for (const int luma : {20, 40}) {                 // at 5 and 15, ten sectors each
        const auto start = static_cast<LBA>(disc.size());
        test::append(disc, test::flat_picture(luma));
        disc.push_back(test::end_of_file_sector());
        disc.insert(disc.end(), 3, test::blank_sector());
        disc.push_back(test::command_sector(0x40, test::msf_for(start)));
        disc.insert(disc.end(), 3, test::blank_sector());
    }
    Player player;
    player.load_image(test::raw_image(disc));
    return player;
}

// A console button tapped while paused (Z: a) is a press for the next host frame that runs, whether
// N runs it or the resume: it answers the choice that waits.
TEST(WindowHotkeys, ConsoleTapWhilePausedCountsAtTheNextHostFrame)
{
    struct Case {
        const char* name;
        std::map<std::size_t, std::set<HostKey>> keys;
    };
    const Case cases[] = {
        {"resumed", {{4, {HostKey::P}}, {9, {HostKey::P}}}},
        {"frame advance", {{4, {HostKey::P}}, {9, {HostKey::N}}, {11, {HostKey::P}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotkeyRun r;
        r.player = choice_disc();
        r.s.keys = c.keys;
        r.s.taps = {{6, {HostKey::Z}}};
        r.s.close_after = 40;
        ASSERT_TRUE(r.go());
        EXPECT_FALSE(r.player.waiting());
        EXPECT_EQ(test::frame_crc(r.player.frame_buffer()), test::frame_crc(test::flat_frame(40)));
    }
}

TEST(WindowHotkeys, QuickLoadBringsBackThePictureOfTheQuickSave)
{
    test::LogCapture log;
    HotkeyRun r;
    r.s.keys = {{3, {HostKey::F5}}, {9, {HostKey::F9}}};
    r.s.close_after = 12;
    ASSERT_TRUE(r.go());
    ASSERT_TRUE(std::filesystem::is_regular_file(r.slot_file(0)));
    // F5 is read after the present of round 2, so that picture is the saved state's; F9 is read after
    // round 8's and the loaded state is presented at once, in round 9.
    const auto before_save = std::find(r.s.presented_at.begin(), r.s.presented_at.end(), 2u);
    const auto after_load = std::find(r.s.presented_at.begin(), r.s.presented_at.end(), 9u);
    ASSERT_NE(before_save, r.s.presented_at.end());
    ASSERT_NE(after_load, r.s.presented_at.end());
    const auto& saved = r.s.presented[static_cast<std::size_t>(before_save - r.s.presented_at.begin())];
    const auto& loaded = r.s.presented[static_cast<std::size_t>(after_load - r.s.presented_at.begin())];
    const auto& between = r.s.presented[static_cast<std::size_t>(after_load - r.s.presented_at.begin()) - 1];
    EXPECT_NE(between, saved) << "the disc played on between save and load";
    EXPECT_EQ(loaded, saved);
    const auto lines = log.messages(kLogMain);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "saved state to slot 0: " + r.slot_file(0).string()), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "loaded state from slot 0: " + r.slot_file(0).string()),
              lines.end());
    EXPECT_EQ(r.s.messages, (std::vector<std::string>{"Saved slot 0", "Loaded slot 0"}));
}

// F9 takes a state saved by marvex 0.2.0 from its slot: the player stands where a run from the
// start to the same host frame stands, and plays on from there.
TEST(WindowHotkeys, QuickLoadTakesAStateOfAnEarlierRelease)
{
    test::LogCapture log;
    HotkeyRun r;
    const std::filesystem::path data = MARVEX_TEST_DATA_DIR;
    r.cli.disc = data / "slideshow" / "slideshow.bin";
    r.player = Player();
    ASSERT_TRUE(r.player.load_disc(*r.cli.disc).has_value());
    std::filesystem::create_directories(r.slot_file(0).parent_path());
    std::filesystem::copy_file(data / "states" / "0.2.0" / "slideshow-45.state", r.slot_file(0));
    r.s.keys = {{3, {HostKey::F9}}};
    r.s.close_after = 8;
    ASSERT_TRUE(r.go());
    EXPECT_EQ(r.s.messages, (std::vector<std::string>{"Loaded slot 0"}));
    ASSERT_GT(r.player.host_frames(), 46u) << "the run went on from the state's host frame";

    Player straight;
    ASSERT_TRUE(straight.load_disc(*r.cli.disc).has_value());
    while (straight.host_frames() < r.player.host_frames()) {
        straight.step_frame();
    }
    straight.take_audio_samples();
    r.player.take_audio_samples();
    EXPECT_EQ(r.player.save_state(), straight.save_state());
}

TEST(WindowHotkeys, SlotsAreChosenWrappingAndAnEmptyOneLoadsNothing)
{
    test::LogCapture log;
    HotkeyRun r;
    // F7, F5 (slot 1), F6 twice (slot 9), F9 on the empty slot 9, F7 twice (slot 1, which holds one).
    r.s.keys = {{2, {HostKey::F7}}, {3, {HostKey::F5}}, {4, {HostKey::F6}}, {6, {HostKey::F6}},
                {7, {HostKey::F9}}, {8, {HostKey::F7}}, {10, {HostKey::F7}}};
    r.s.close_after = 12;
    ASSERT_TRUE(r.go());
    EXPECT_EQ(r.s.messages, (std::vector<std::string>{"Slot 1: empty", "Saved slot 1", "Slot 0: empty", "Slot 9: empty",
                                                      "Slot 9 is empty", "Slot 0: empty", "Slot 1: saved state"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(r.slot_file(1)));
    EXPECT_FALSE(std::filesystem::exists(r.slot_file(9)));
}

TEST(WindowHotkeys, FailuresWarnAndTheRunGoesOn)
{
    struct Case {
        const char* name;
        HostKey key;
        std::function<void(HotkeyRun&)> prepare;
        std::string message;
        std::string warning_start;
    };
    std::vector<Case> cases{
        {"state folder is a file", HostKey::F5,
         [](HotkeyRun& r) { test::write_file(*r.cli.state_dir, std::vector<std::uint8_t>{1}); },
         "Save to slot 0 failed: a file is in the way", "quick save to slot 0 failed: cannot create folder "},
        {"damaged state", HostKey::F9,
         [](HotkeyRun& r) {
             std::filesystem::create_directories(r.slot_file(0).parent_path());
             test::write_file(r.slot_file(0), std::vector<std::uint8_t>(64, 0x5A));
         },
         "Load from slot 0 failed: not a state", "quick load from slot 0 failed: not a marvex snapshot"},
        {"screenshot folder is a file", HostKey::F12,
         [](HotkeyRun& r) { test::write_file(*r.cli.screenshot_dir, std::vector<std::uint8_t>{1}); },
         "Screenshot failed: a file is in the way", "screenshot failed: cannot create folder "},
    };
#if !defined(_WIN32)
    // The slot's file is a link to a device that is always full.
    cases.push_back({"disk full", HostKey::F5,
                     [](HotkeyRun& r) {
                         std::filesystem::create_directories(r.slot_file(0).parent_path());
                         std::filesystem::create_symlink("/dev/full", r.slot_file(0));
                     },
                     "Save to slot 0 failed: disk full", "quick save to slot 0 failed: cannot write snapshot "});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        HotkeyRun r;
        c.prepare(r);
        r.s.keys = {{3, {c.key}}};
        r.s.close_after = 8;
        ASSERT_TRUE(r.go());
        EXPECT_EQ(r.s.presented.size(), 8u) << "every round ran a host frame";
        EXPECT_EQ(r.s.messages, std::vector<std::string>{c.message});
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with("warning marvex: " + c.warning_start);
        })) << fmt::format("{}", fmt::join(lines, "\n"));
    }
}

TEST(WindowHotkeys, ScreenshotWritesThePictureWithoutMessageOrOverlay)
{
    test::LogCapture log;
    HotkeyRun r;
    r.cli.show_gamepad = true;
    r.s.keys = {{2, {HostKey::P}}, {4, {HostKey::F12}}, {6, {HostKey::F12}}};
    r.s.close_after = 8;
    ASSERT_TRUE(r.go());
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(*r.cli.screenshot_dir)) {
        shots.push_back(entry.path().filename());
    }
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 2u) << "two in the same second get different names";
    EXPECT_TRUE(shots[0].string().starts_with("changing-")) << shots[0];
    EXPECT_EQ(shots[0].extension(), ".png");
    // Paused since round 2: both hold the stretched frame buffer, without the button squares that the
    // window shows.
    PresentationImage expected;
    stretch_to_presentation(r.player.frame_buffer(), expected);
    ASSERT_NE(r.s.presented.back(), expected) << "the window shows the squares";
    for (const auto& name : shots) {
        const auto png = test::read_png(*r.cli.screenshot_dir / name);
        ASSERT_TRUE(png.has_value());
        ASSERT_EQ(png->width * png->height, expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::uint32_t rgb =
                static_cast<std::uint32_t>(png->rgba[4 * i] << 16 | png->rgba[4 * i + 1] << 8 | png->rgba[4 * i + 2]);
            ASSERT_EQ(rgb, expected[i]) << name << " pixel " << i;
        }
    }
}

// The loop's pacer alone holds host frames to --fps (0 counting as 1), on the loop's own clock:
// nothing else waits on another clock, so a simulated clock decides the whole run's time.
TEST(WindowHotkeys, HostFramesArePacedByTheLoopsClockAlone)
{
    for (const std::uint32_t fps : {0u, 30u, 1000u}) {
        SCOPED_TRACE(fps);
        HotkeyRun r;
        r.cli.fps = fps;
        r.s.close_after = 12;
        const auto start = r.clock.now();
        ASSERT_TRUE(r.go());
        const auto elapsed = r.clock.now() - start;
        EXPECT_EQ(r.s.presented.size(), 12u);
        // Twelve host frames, the first at once: eleven or twelve frame durations.
        EXPECT_GE(elapsed, 11 * frame_duration(fps));
        EXPECT_LE(elapsed, 12 * frame_duration(fps));
    }
}

TEST(WindowHotkeys, FastForwardRunsUnpacedOrAtItsCapAndPresentsAtMostPerRefresh)
{
    // None: the default of the command line, 8.
    for (const std::optional<std::uint32_t> asked :
         {std::optional<std::uint32_t>(), std::optional(0u), std::optional(4u)}) {
        const std::uint32_t cap = asked.value_or(8);
        SCOPED_TRACE(cap);
        test::LogCapture log;
        HotkeyRun r;
        if (asked) {
            r.cli.fast_forward = *asked;
        }
        for (std::size_t round = 5; round < 25; ++round) {
            r.s.keys[round] = {HostKey::Tab};
        }
        r.s.close_after = 30;
        const auto start = r.clock.now();
        ASSERT_TRUE(r.go());
        const auto elapsed = r.clock.now() - start;
        // 10 host frames at 1/30 s, 20 fast-forwarded ones, each round one host frame.
        const auto normal = 10 * frame_duration(30);
        const auto fast = cap == 0 ? 0ns : 20 * frame_duration(30) / cap;
        EXPECT_GE(elapsed, normal + fast - frame_duration(30));
        EXPECT_LE(elapsed, normal + fast + frame_duration(30));
        const auto lines = log.messages(kLogMain);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("fast-forward off: 20 host frames");
        })) << fmt::format("{}", fmt::join(lines, "\n"));
        if (cap == 0) {
            // The simulated clock stands still while unpaced: one present for the 20 host frames.
            EXPECT_EQ(r.s.presented.size(), 30u - 19u);
        }
    }
}

// The host frames of the "f{N} {stats}" progress lines, in order.
std::vector<std::uint64_t> progress_frames(const std::vector<std::string>& lines)
{
    std::vector<std::uint64_t> frames;
    for (const std::string& line : lines) {
        const std::size_t space = line.find(' ');
        if (line.starts_with('f') && space != std::string::npos && space > 1 &&
            line.find_first_not_of("0123456789", 1) == space) {
            frames.push_back(std::stoull(line.substr(1, space - 1)));
        }
    }
    return frames;
}

// Progress lines name the player's host frame, from the disc's start also after a quick load or a
// state loaded before the run, at every multiple of 60; fast-forwarding, at most one a second.
TEST(WindowHotkeys, ProgressLinesNameThePlayersHostFrame)
{
    const auto hold_tab = [](HotkeyRun& r, std::size_t from, std::size_t to) {
        for (std::size_t round = from; round < to; ++round) {
            r.s.keys[round] = {HostKey::Tab};
        }
    };
    struct Case {
        const char* name;
        std::function<void(HotkeyRun&)> arrange;
        std::vector<std::uint64_t> frames;
    };
    const std::vector<Case> cases{
        // Saved at host frame 3, loaded at host frame 70: host frame 60 comes twice.
        {"quick load",
         [](HotkeyRun& r) {
             r.s.keys = {{3, {HostKey::F5}}, {70, {HostKey::F9}}};
             r.s.close_after = 140;
         },
         {60, 60}},
        // The run starts from a state of host frame 50, as --load-state leaves the player.
        {"state loaded before the run",
         [](HotkeyRun& r) {
             Player earlier = changing_disc();
             for (int i = 0; i < 50; ++i) {
                 earlier.step_frame();
             }
             ASSERT_TRUE(r.player.restore_state(earlier.save_state()).has_value());
             r.s.close_after = 20;
         },
         {60}},
        // Unpaced, the simulated clock stands still: one line for host frames 6 to 305.
        {"fast-forward without a cap",
         [&](HotkeyRun& r) {
             r.cli.fast_forward = 0;
             hold_tab(r, 5, 305);
             r.s.close_after = 370;
         },
         {60, 360}},
        // At 8 times 30 frames a second, 240 host frames take just under a second.
        {"fast-forward at its cap",
         [&](HotkeyRun& r) {
             r.cli.fast_forward = 8;
             hold_tab(r, 5, 905);
             r.s.close_after = 905;
         },
         {60, 360, 660}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        HotkeyRun r;
        c.arrange(r);
        ASSERT_TRUE(r.go());
        EXPECT_EQ(progress_frames(log.messages(kLogMain)), c.frames)
            << fmt::format("{}", fmt::join(log.messages(kLogMain), "\n"));
    }
}

// Start-up names the folder of the disc's quick-save slots: in --state-dir, or in the user's data
// folder (on Linux under XDG_DATA_HOME).
TEST(WindowHotkeys, StartUpNamesTheFolderOfTheSlots)
{
    struct Case {
        const char* name;
        bool state_dir;
        std::filesystem::path (*root)(const test::TempDir& dir);
    };
    const std::vector<Case> cases
    {
        {"--state-dir", true, [](const test::TempDir& dir) { return dir / "states"; }},
#if defined(__linux__)
            {"user data folder", false, [](const test::TempDir& dir) { return dir / "data" / "marvex" / "states"; }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        HotkeyRun r;
        const test::ScopedEnv data_home("XDG_DATA_HOME", (r.dir / "data").string());
        if (!c.state_dir) {
            r.cli.state_dir.reset();
        }
        r.s.close_after = 2;
        ASSERT_TRUE(r.go());
        const std::string expected =
            "quick-save slots: " +
            display_path(c.root(r.dir) / disc_state_folder(*r.cli.disc, *r.player.disc_identity()));
        const auto lines = log.messages(kLogMain);
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << expected << "\n"
            << fmt::format("{}", fmt::join(lines, "\n"));
    }
}

// A disc file dropped onto the window plays from its start, as a fresh start would (while paused
// too), and the quick saves go to its own slots; a file that is no disc is a warning with the reason
// and a message, and the disc that played goes on.
TEST(WindowHotkeys, DroppedDiscPlaysFromItsStart)
{
    const test::TempDir discs;
    std::vector<test::SectorSpec> sectors = test::flat_picture(40);
    sectors.push_back(test::blank_sector());
    sectors.push_back(test::command_sector(0x40, test::msf_for(0)));
    sectors.insert(sectors.end(), 3, test::blank_sector());
    const std::filesystem::path other = test::write_raw_disc(discs, sectors);
    const std::filesystem::path empty = discs / "empty.bin";
    test::write_file(empty, std::vector<std::uint8_t>{});
    Player reference;
    ASSERT_TRUE(reference.load_disc(other).has_value());
    const DiscIdentity other_identity = *reference.disc_identity();
    const DiscIdentity first_identity = *changing_disc().disc_identity();

    struct Case {
        const char* name;
        std::filesystem::path dropped;
        bool paused;
        bool plays; // the dropped disc, or the first one still
    };
    const Case cases[] = {
        {"a disc", other, false, true},
        {"a disc while paused", other, true, true},
        {"no disc", empty, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        HotkeyRun r;
        if (c.paused) {
            r.s.keys[2] = {HostKey::P};
        }
        r.s.drops = {{10, {c.dropped}}};
        r.s.keys[14] = {HostKey::F5};
        r.s.close_after = 18;
        ASSERT_TRUE(r.go());
        const auto lines = log.lines();
        const auto logged = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(logged("info marvex: Loading " + display_path(c.dropped)))
            << fmt::format("{}", fmt::join(lines, "\n"));
        const auto slots = [&](const DiscIdentity& identity, const std::filesystem::path& disc) {
            return *r.cli.state_dir / disc_state_folder(disc, identity);
        };
        if (c.plays) {
            EXPECT_EQ(r.player.disc_identity(), other_identity);
            EXPECT_LE(r.player.host_frames(), 8u) << "from the disc's start at round 10";
            EXPECT_GE(r.player.host_frames(), 6u) << "playing, not paused";
            EXPECT_EQ(test::frame_crc(r.player.frame_buffer()), test::frame_crc(test::flat_frame(40)));
            EXPECT_TRUE(logged("info marvex: quick-save slots: " + display_path(slots(other_identity, other))));
            EXPECT_TRUE(std::filesystem::is_regular_file(slots(other_identity, other) / slot_file_name(0)));
            EXPECT_FALSE(std::filesystem::exists(slots(first_identity, *r.cli.disc)));
        } else {
            EXPECT_EQ(r.player.disc_identity(), first_identity);
            EXPECT_EQ(r.player.host_frames(), 18u) << "every round ran a host frame of the first disc";
            EXPECT_TRUE(logged("warning marvex: failed to load disc " + display_path(empty) + ": empty content"))
                << fmt::format("{}", fmt::join(lines, "\n"));
            EXPECT_EQ(r.s.messages.front(), "Cannot play empty.bin");
            EXPECT_TRUE(std::filesystem::is_regular_file(slots(first_identity, *r.cli.disc) / slot_file_name(0)));
        }
    }
}

TEST(WindowHotkeys, RemappedKeysDriveOnlyTheirButton)
{
    test::LogCapture log;
    HotkeyRun r;
    r.cli.remappings = {{PlaydiaButton::A, HostKey::P}, {PlaydiaButton::B, HostKey::F5}};
    r.s.keys = {{3, {HostKey::P}}, {5, {HostKey::F5}}};
    r.s.close_after = 8;
    ASSERT_TRUE(r.go());
    EXPECT_TRUE(r.s.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(*r.cli.state_dir));
    const auto lines = log.messages(kLogMain);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "keys: up=Up down=Down left=Left right=Right a=P b=F5 start=Enter select=RShift");
    EXPECT_EQ(lines[2], "hotkeys off (their keys drive console buttons through --remap): P (pause), F5 (quick save)");
}

TEST(WindowHotkeys, AltEnterAndF11ToggleFullscreen)
{
    HotkeyRun r;
    r.s.keys = {{2, {HostKey::LeftAlt, HostKey::Enter}}, {5, {HostKey::F11}}};
    r.s.close_after = 8;
    ASSERT_TRUE(r.go());
    EXPECT_EQ(r.s.fullscreen, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.s.messages, (std::vector<std::string>{"Fullscreen on", "Fullscreen off"}));
}

TEST(WindowHotkeys, PadGuideShouldersAndTrigger)
{
    test::LogCapture log;
    HotkeyRun r;
    PadHotkeys guide;
    guide.guide = true;
    PadHotkeys save;
    save.right_shoulder = true;
    PadHotkeys load;
    load.left_shoulder = true;
    PadHotkeys trigger;
    trigger.right_trigger = 0.8;
    PadHotkeys half;
    half.right_trigger = 0.5;
    r.s.pad = {{2, guide}, {4, guide}, {6, save}, {8, load}, {10, half}, {12, trigger}, {13, trigger}};
    r.s.close_after = 16;
    ASSERT_TRUE(r.go());
    EXPECT_EQ(r.s.messages,
              (std::vector<std::string>{"Paused", "Resumed", "Saved slot 0", "Loaded slot 0", "Fast-forward"}));
    const auto lines = log.messages(kLogMain);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("fast-forward off: 2 host frames"); }));
}

} // namespace
} // namespace marvex
