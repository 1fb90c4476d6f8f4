// Buttons held through a script's jumps: a jump goes to its label whatever is held, and only a loop
// ends on a press. Played on the demo disc the build makes and on a small disc of jumps.
#include "core/player/player.hpp"
#include "tests/author/colour_disc.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>

namespace marvex::test {
namespace {

// A button held over a run of host frames.
struct Hold {
    PlaydiaButton button;
    int from;
    int frames;

    bool covers(int frame) const { return frame >= from && frame - from < frames; }
    int end() const { return from + frames; }
};

std::string describe(const Hold& hold)
{
    return fmt::format("{} held from host frame {} for {} frames", button_name(hold.button), hold.from, hold.frames);
}

// The demo: right at host frame 200 picks the bars, which end in a loop that waits for a button
// and a jump back to the menu. A press of A anywhere in the bars or the loop, short or long, must
// bring the menu back, never the end of the disc.
class DemoDiscHeldButtons : public ::testing::Test {
protected:
    static constexpr int kFirstPress = 300; // the bars are playing
    static constexpr int kHostFrames = 1118;

    static void SetUpTestSuite()
    {
        s_start = new Player;
        ASSERT_TRUE(s_start->load_disc(MARVEX_DEMO_CUE).has_value()) << MARVEX_DEMO_CUE;
        for (int i = 0; i < kFirstPress; ++i) {
            s_start->set_buttons(i >= 200 && i < 205 ? ButtonSet::only(PlaydiaButton::Right) : ButtonSet{});
            ASSERT_EQ(s_start->step_frame(), StopReason::Ok) << "host frame " << i;
            s_start->take_audio_samples(); // the sound is not looked at; it need not pile up
        }
        ASSERT_FALSE(s_start->waiting()) << "the bars play at host frame " << kFirstPress;
    }
    static void TearDownTestSuite()
    {
        delete s_start;
        s_start = nullptr;
    }

    // Plays on from the bars with `hold`; true when a choice is pending again after the button
    // is let go, false when the disc ends first or the run reaches its last host frame.
    static bool comes_back_to_a_choice(const Hold& hold)
    {
        Player player = *s_start;
        for (int i = kFirstPress; i < kHostFrames; ++i) {
            player.set_buttons(hold.covers(i) ? ButtonSet::only(hold.button) : ButtonSet{});
            const StopReason stop = player.step_frame();
            player.take_audio_samples();
            if (stop == StopReason::EndOfDisc) {
                ADD_FAILURE() << describe(hold) << ": the disc ended at host frame " << i;
                return false;
            }
            if (i >= hold.end() && player.waiting()) {
                return true;
            }
        }
        ADD_FAILURE() << describe(hold) << ": no choice by host frame " << kHostFrames;
        return false;
    }

    static Player* s_start;
};
Player* DemoDiscHeldButtons::s_start = nullptr;

// A button held for `frames` host frames from every `step`-th host frame of the bars, the loop and
// its jump (host frames 300 to 480).
struct Sweep {
    PlaydiaButton button;
    int frames;
    int step;
};

// A as the headless runner holds a press (5 frames) at every third host frame, and held for 33
// frames and for three seconds; then every other button held through the loop's end and the jump.
TEST_F(DemoDiscHeldButtons, NoPressShortOrLongEndsTheDisc)
{
    using B = PlaydiaButton;
    const Sweep sweeps[] = {
        {B::A, 5, 3},      {B::A, 33, 9},      {B::A, 90, 30}, {B::Up, 40, 60},    {B::Down, 40, 60},
        {B::Left, 40, 60}, {B::Right, 40, 60}, {B::B, 40, 60}, {B::Start, 40, 60}, {B::Select, 40, 60},
    };
    for (const Sweep& sweep : sweeps) {
        for (int from = kFirstPress; from <= 480; from += sweep.step) {
            EXPECT_TRUE(comes_back_to_a_choice({sweep.button, from, sweep.frames}));
        }
    }
}

// A menu whose two entries end in jumps: green jumps back to the menu, yellow jumps forward past a
// red picture to magenta, which jumps back to the menu. Red after either last jump would mean a
// jump fell through, and the end of the disc follows it.
constexpr const char* kJumpScript = R"({"items": [
  {"label": "menu"}, {"still": "blue.png", "seconds": 0.5},
  {"choice": {"left": "green", "right": "yellow"}},
  {"label": "green"}, {"still": "green.png", "seconds": 0.5}, {"jump": "menu"},
  {"label": "yellow"}, {"still": "yellow.png", "seconds": 0.5}, {"jump": "magenta"},
  {"still": "red.png", "seconds": 0.5},
  {"label": "magenta"}, {"still": "magenta.png", "seconds": 0.5}, {"jump": "menu"},
  {"still": "red.png", "seconds": 0.5}
]})";

class JumpDiscHeldButtons : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        master_colour_disc(s_dir->path(), "jumps", kJumpScript);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // The colours shown in order over `frames` host frames, each once per stretch, with the
    // buttons of `holds` held; an end of the disc shows as "end".
    static std::vector<std::string> play(int frames, const std::vector<Hold>& holds)
    {
        Player player;
        EXPECT_TRUE(player.load_disc(*s_dir / "jumps.cue").has_value());
        std::vector<std::string> path;
        for (int i = 0; i < frames; ++i) {
            ButtonSet held;
            for (const Hold& hold : holds) {
                held[hold.button] = held[hold.button] || hold.covers(i);
            }
            player.set_buttons(held);
            if (player.step_frame() == StopReason::EndOfDisc) {
                path.emplace_back("end");
                break;
            }
            const std::string name = centre_colour(player);
            if (name != "black" && (path.empty() || path.back() != name)) {
                path.push_back(name);
            }
        }
        return path;
    }

    // The first host frame that starts with the menu's choice pending.
    static int menu_frame()
    {
        Player player;
        EXPECT_TRUE(player.load_disc(*s_dir / "jumps.cue").has_value());
        for (int i = 0; i < 100; ++i) {
            player.step_frame();
            if (player.waiting()) {
                return i + 1;
            }
        }
        return -1;
    }

    static TempDir* s_dir;
};
TempDir* JumpDiscHeldButtons::s_dir = nullptr;

// The button that answers the menu, and perhaps another one pressed after it, held for a while:
// whatever is held when the jumps come, they lead back to the menu.
TEST_F(JumpDiscHeldButtons, HeldButtonsNeverTurnAJumpIntoAFallThrough)
{
    const int menu = menu_frame();
    ASSERT_GT(menu, 0);
    using B = PlaydiaButton;
    struct Case {
        B choose;
        int choose_frames;
        std::optional<B> then; // held from the frame after the menu's answer
        int then_frames;
        std::vector<std::string> path; // the first colours shown
    };
    const std::vector<std::string> left{"blue", "green", "blue"};
    const std::vector<std::string> right{"blue", "yellow", "magenta", "blue"};
    const Case cases[] = {
        {B::Left, 1, std::nullopt, 0, left},     {B::Left, 10, std::nullopt, 0, left},
        {B::Left, 20, std::nullopt, 0, left},    {B::Left, 45, std::nullopt, 0, left},
        {B::Left, 200, std::nullopt, 0, left},   {B::Right, 1, std::nullopt, 0, right},
        {B::Right, 20, std::nullopt, 0, right},  {B::Right, 45, std::nullopt, 0, right},
        {B::Right, 200, std::nullopt, 0, right}, {B::Left, 1, B::A, 60, left},
        {B::Left, 1, B::Select, 60, left},       {B::Left, 1, B::Start, 60, left},
        {B::Right, 1, B::B, 60, right},          {B::Right, 1, B::Down, 100, right},
    };
    for (const Case& c : cases) {
        std::vector<Hold> holds{{c.choose, menu, c.choose_frames}};
        if (c.then) {
            holds.push_back({*c.then, menu + 1, c.then_frames});
        }
        SCOPED_TRACE(describe(holds.front()) + (c.then ? ", then " + describe(holds.back()) : ""));
        const std::vector<std::string> path = play(menu + 300, holds);
        ASSERT_GE(path.size(), c.path.size()) << ::testing::PrintToString(path);
        EXPECT_EQ(std::vector<std::string>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(c.path.size())),
                  c.path);
        EXPECT_EQ(std::count(path.begin(), path.end(), "red"), 0) << ::testing::PrintToString(path);
        EXPECT_EQ(std::count(path.begin(), path.end(), "end"), 0) << ::testing::PrintToString(path);
    }
}

} // namespace
} // namespace marvex::test
