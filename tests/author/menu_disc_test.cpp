// A menu disc mastered from a script, played by the player: the choices, loops and time-outs take
// the paths the script says, in-process and through the marvex executable.
#include "core/player/player.hpp"
#include "tests/author/colour_disc.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <map>

namespace marvex::test {
namespace {

class MenuDisc : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        master_menu_disc(s_dir->path());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::filesystem::path cue() { return *s_dir / "menu.cue"; }

    // Plays `frames` host frames with `held(frame)` as the buttons, and returns the colours shown
    // in order, each once per stretch, starting after the initial black.
    template <class Held> std::vector<std::string> play(int frames, Held&& held)
    {
        Player player;
        EXPECT_TRUE(player.load_disc(cue()).has_value());
        std::vector<std::string> path;
        for (int i = 0; i < frames; ++i) {
            player.set_buttons(held(i, player));
            player.step_frame();
            const std::string name = centre_colour(player);
            if (name != "black" && (path.empty() || path.back() != name)) {
                path.push_back(name);
            }
        }
        EXPECT_EQ(player.failed_pictures(), 0u);
        EXPECT_GT(player.audio_sec(), 0u);
        return path;
    }

    // The first frame at which the menu's choice is pending.
    int first_waiting_frame()
    {
        Player player;
        EXPECT_TRUE(player.load_disc(cue()).has_value());
        for (int i = 0; i < 200; ++i) {
            player.step_frame();
            if (player.waiting()) {
                return i;
            }
        }
        return -1;
    }

    static TempDir* s_dir;
};
TempDir* MenuDisc::s_dir = nullptr;

// Nothing pressed: the menu's choice times out after 300 frames and the intro plays again.
TEST_F(MenuDisc, TimeOutGoesBackToTheIntro)
{
    const auto path = play(420, [](int, const Player&) { return ButtonSet{}; });
    EXPECT_EQ(path, (std::vector<std::string>{"red", "blue", "red", "blue"}));
}

// Presses `button` at the first frame that finds the menu's choice pending, and never again.
struct PressOnceWhenWaiting {
    PlaydiaButton button;
    bool done = false;
    ButtonSet operator()(int, const Player& p)
    {
        if (p.waiting() && !done) {
            done = true;
            return ButtonSet::only(button);
        }
        return ButtonSet{};
    }
};

// Left at the menu plays the green sequence; its button jump with nothing held returns to the menu.
TEST_F(MenuDisc, LeftPlaysTheFirstSequenceAndReturns)
{
    const auto path = play(200, PressOnceWhenWaiting{PlaydiaButton::Left});
    EXPECT_EQ(path, (std::vector<std::string>{"red", "blue", "green", "blue"}));
}

// B held through the green sequence takes the button jump's b destination instead.
TEST_F(MenuDisc, ButtonJumpFollowsTheHeldButton)
{
    PressOnceWhenWaiting choose{PlaydiaButton::Left};
    const auto path = play(200, [&](int i, const Player& p) {
        const ButtonSet press = choose(i, p);
        return choose.done && !press.any() ? ButtonSet::only(PlaydiaButton::B) : press;
    });
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(path.begin(), path.begin() + 4),
              (std::vector<std::string>{"red", "blue", "green", "yellow"}));
}

// Right plays the yellow picture, then the magenta loop repeats until a button is pressed, and
// then the disc goes back to the menu.
TEST_F(MenuDisc, LoopWaitsForAPress)
{
    const auto looping = play(400, PressOnceWhenWaiting{PlaydiaButton::Right});
    EXPECT_EQ(looping, (std::vector<std::string>{"red", "blue", "yellow", "magenta"}));

    PressOnceWhenWaiting choose{PlaydiaButton::Right};
    const auto released = play(
        400, [&](int i, const Player& p) { return i == 300 ? ButtonSet::only(PlaydiaButton::Select) : choose(i, p); });
    EXPECT_EQ(released, (std::vector<std::string>{"red", "blue", "yellow", "magenta", "blue"}));
}

// The same disc through the marvex executable's headless runner and its scheduled presses.
TEST_F(MenuDisc, HeadlessRunnerTakesTheScriptedPaths)
{
    const int waiting = first_waiting_frame();
    ASSERT_GT(waiting, 0);
    struct Case {
        std::vector<std::string> presses;
        int frames;
        const char* colour;
    };
    const Case cases[] = {
        {{}, waiting + 20, "blue"},
        {{std::to_string(waiting + 2) + ":left"}, waiting + 20, "green"},
        {{std::to_string(waiting + 2) + ":right"}, waiting + 200, "magenta"},
        {{std::to_string(waiting + 2) + ":right", std::to_string(waiting + 150) + ":a"}, waiting + 200, "blue"},
        {{}, waiting + 330, "red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const auto shot = *s_dir / "shot.png";
        std::vector<std::string> args{"--headless",
                                      "--frames",
                                      std::to_string(c.frames),
                                      "--screenshot",
                                      shot.string(),
                                      "--screenshot-frames",
                                      std::to_string(c.frames)};
        for (const std::string& press : c.presses) {
            args.push_back("--press-at");
            args.push_back(press);
        }
        args.push_back(cue().string());
        const ProcessResult run = run_marvex(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("failed=0"), std::string::npos) << run.out;
        const auto image = read_png(shot);
        ASSERT_TRUE(image.has_value());
        const std::uint8_t* p = image->rgba.data() + (108 * image->width + 144) * 4;
        EXPECT_EQ(colour_name(p[0], p[1], p[2]), c.colour) << run.out;
    }
}

} // namespace
} // namespace marvex::test
