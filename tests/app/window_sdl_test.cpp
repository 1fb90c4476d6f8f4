// The SDL window layer on a real X server (run through window_xvfb.sh).
#include "app/files/presentation.hpp"
#include "app/sdl/sdl_window.hpp"
#include "app/window/window.hpp"
#include "app/window/window_geometry.hpp"
#include "app/window/window_loop.hpp"

#include "tests/app/window_test_support.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// No leak check at exit for this program. SDL's X11 video keeps libdbus loaded and never shuts it
// down, so libdbus's blocks outlive every test; the fast unwinder cannot walk libdbus's frames, so
// some of their stacks end in stale addresses that no suppression can name, and the check failed at
// random. Addresses and undefined behaviour stay checked.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif

namespace marvex {
namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Four coloured quadrants, so that position and scale both show in a read-back.
PresentationImage quadrants()
{
    PresentationImage image(kPresentationPixels);
    for (int y = 0; y < kPresentationHeight; ++y) {
        for (int x = 0; x < kPresentationWidth; ++x) {
            const bool right = x >= kPresentationWidth / 2;
            const bool bottom = y >= kPresentationHeight / 2;
            image[static_cast<std::size_t>(y * kPresentationWidth + x)] =
                bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
        }
    }
    return image;
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through window_xvfb.sh"; }
    void TearDown() override
    {
        m_window.reset();
        m_platform.reset();
    }

    void open(ClientSize size, Resizable resizable = Resizable::Yes)
    {
        auto window = m_platform->create_window(WindowSpec{"Marvex", size, resizable});
        ASSERT_TRUE(window.has_value()) << window.error();
        m_window = std::move(*window);
        show(quadrants());
        m_id = test::find_window("Marvex");
        ASSERT_FALSE(m_id.empty());
    }
    // Presents a few times with short pauses so that the server's replies are taken in.
    void show(const PresentationImage& image)
    {
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(m_window->present(image).has_value());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void xdotool(const std::string& args) { ASSERT_EQ(test::run_command("xdotool " + args).status, 0) << args; }

    std::unique_ptr<WindowPlatform> m_platform = sdl_window_platform();
    std::unique_ptr<Window> m_window;
    std::string m_id;
};

TEST_F(SdlWindow, OpensWithTheClientSizeOfTheScale)
{
    for (std::uint32_t scale : {1u, 2u}) {
        Cli cli;
        cli.scale = scale;
        open(client_size(cli, {}));
        const auto g = test::window_geometry(m_id);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(g->width, static_cast<int>(288 * scale));
        EXPECT_EQ(g->height, static_cast<int>(216 * scale));
        m_window.reset();
        ASSERT_NE(test::run_command("xwininfo -id " + m_id + " >/dev/null 2>&1").status, 0)
            << "the window is gone once the object is";
    }
}

// The usable area of the Xvfb screen (no panels) is the whole screen, and a window asked for at a
// place opens there.
TEST_F(SdlWindow, OpensAtTheGivenPlaceOfTheUsableArea)
{
    const auto area = m_platform->usable_screen_area();
    ASSERT_TRUE(area.has_value()) << area.error();
    EXPECT_EQ(*area, (ScreenArea{{0, 0}, {1024, 768}})) << "the screen of window_xvfb.sh";
    auto window = m_platform->create_window(WindowSpec{"Marvex", {576, 432}, Resizable::Yes, ScreenPoint{100, 60}});
    ASSERT_TRUE(window.has_value()) << window.error();
    m_window = std::move(*window);
    show(quadrants());
    m_id = test::find_window("Marvex");
    ASSERT_FALSE(m_id.empty());
    const auto g = test::window_geometry(m_id);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->x, 100);
    EXPECT_EQ(g->y, 60);
    EXPECT_EQ(g->width, 576);
    EXPECT_EQ(g->height, 432);
}

TEST_F(SdlWindow, ScaledPictureKeepsItsAspectWithBlackBarsAfterResize)
{
    open({288, 216});
    struct Probe {
        int x;
        int y;
        std::uint32_t colour;
    };
    struct Case {
        int width;
        int height;
        std::vector<Probe> probes;
    };
    // 600 x 300: the picture is 400 x 300 at x 100; 300 x 600: 300 x 225 at y 187.
    const Case cases[] = {
        {600,
         300,
         {{50, 150, 0},
          {97, 10, 0},
          {103, 10, kRed},
          {450, 10, kGreen},
          {150, 290, kBlue},
          {496, 290, kWhite},
          {503, 290, 0},
          {590, 150, 0}}},
        {300,
         600,
         {{150, 100, 0},
          {150, 184, 0},
          {10, 191, kRed},
          {290, 200, kGreen},
          {10, 408, kBlue},
          {290, 408, kWhite},
          {150, 415, 0},
          {150, 590, 0}}},
    };
    xdotool("windowmove --sync " + m_id + " 0 0"); // the whole client area on the screen for xwd
    for (const Case& c : cases) {
        xdotool("windowsize --sync " + m_id + " " + std::to_string(c.width) + " " + std::to_string(c.height));
        show(quadrants());
        const auto shot = test::capture_window(m_id);
        ASSERT_TRUE(shot.has_value());
        ASSERT_EQ(shot->width, c.width);
        ASSERT_EQ(shot->height, c.height);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(shot->at(p.x, p.y), p.colour) << c.width << "x" << c.height << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(SdlWindow, ReportsHeldKeys)
{
    open({288, 216});
    xdotool("windowfocus --sync " + m_id);
    const std::pair<const char*, HostKey> keys[] = {{"z", HostKey::Z},
                                                    {"Return", HostKey::Enter},
                                                    {"Shift_R", HostKey::RightShift},
                                                    {"Escape", HostKey::Escape},
                                                    {"F12", HostKey::F12}};
    for (const auto& [name, key] : keys) {
        xdotool(std::string("keydown ") + name);
        show(quadrants());
        EXPECT_TRUE(m_window->is_key_down(key)) << name;
        EXPECT_FALSE(m_window->is_key_down(HostKey::X)) << name;
        xdotool(std::string("keyup ") + name);
        show(quadrants());
        EXPECT_FALSE(m_window->is_key_down(key)) << name;
    }
}

// A key pressed and released between two presents counts as held for the frame after the first
// of them, and no longer. The program makes no present while xdotool runs, so both events wait in
// the queue together.
TEST_F(SdlWindow, TappedKeyCountsForOneFrame)
{
    open({288, 216});
    xdotool("windowfocus --sync " + m_id);
    const std::pair<const char*, HostKey> keys[] = {
        {"z", HostKey::Z}, {"Left", HostKey::Left}, {"Return", HostKey::Enter}, {"Escape", HostKey::Escape}};
    for (const auto& [name, key] : keys) {
        xdotool(std::string("key ") + name);
        // The X server may take a moment to pass the events on: present until they have come (at most 5 s).
        bool seen = false;
        for (int i = 0; i < 250 && !seen; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(m_window->present(quadrants()).has_value());
            seen = m_window->is_key_down(key);
        }
        EXPECT_TRUE(seen) << name;
        EXPECT_FALSE(m_window->is_key_down(HostKey::X)) << name;
        ASSERT_TRUE(m_window->present(quadrants()).has_value());
        EXPECT_FALSE(m_window->is_key_down(key)) << name << ": released, so held for one frame only";
    }
}

// The same through SDL's own event queue, where the keyboard state never changes: only the events
// tell of the press, and a repeat of a key that was not pressed anew adds nothing.
TEST_F(SdlWindow, PressEventsLatchUntilTheNextPresent)
{
    open({288, 216});
    const auto push_key = [](Uint32 type, SDL_Scancode code, Uint8 repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = code;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    push_key(SDL_KEYDOWN, SDL_SCANCODE_X, 0);
    push_key(SDL_KEYUP, SDL_SCANCODE_X, 0);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, 1);
    ASSERT_TRUE(m_window->present(quadrants()).has_value());
    EXPECT_TRUE(m_window->is_key_down(HostKey::X));
    EXPECT_FALSE(m_window->is_key_down(HostKey::RightShift)) << "a repeat is not a new press";
    EXPECT_FALSE(m_window->is_key_down(HostKey::Z));
    ASSERT_TRUE(m_window->present(quadrants()).has_value());
    EXPECT_FALSE(m_window->is_key_down(HostKey::X));
}

// Every press is taken, in order, however many come between two presents: six taps of F7 within
// one host frame are six presses; a repeat is none.
TEST_F(SdlWindow, EveryPressIsTakenInOrder)
{
    open({288, 216});
    static_cast<void>(m_window->take_presses());
    const auto tap = [](SDL_Scancode code, Uint8 repeat) {
        for (const Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.repeat = repeat;
            e.key.keysym.scancode = code;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        }
    };
    const SDL_Scancode codes[] = {SDL_SCANCODE_F7, SDL_SCANCODE_F7, SDL_SCANCODE_F5, SDL_SCANCODE_F7,
                                  SDL_SCANCODE_F7, SDL_SCANCODE_F7, SDL_SCANCODE_F7};
    for (const SDL_Scancode code : codes) {
        tap(code, 0);
    }
    tap(SDL_SCANCODE_F6, 1);
    ASSERT_TRUE(m_window->present(quadrants()).has_value());
    const std::vector<HostKey> expected{HostKey::F7, HostKey::F7, HostKey::F5, HostKey::F7,
                                        HostKey::F7, HostKey::F7, HostKey::F7};
    EXPECT_EQ(m_window->take_presses(), expected);
    EXPECT_TRUE(m_window->take_presses().empty()) << "taken once";
}

// A file dropped onto the window is taken by name (dropped text is not), once.
TEST_F(SdlWindow, DroppedFilesAreTakenInOrder)
{
    open({288, 216});
    const auto drop = [](Uint32 type, const char* text) {
        SDL_Event e{};
        e.type = type;
        e.drop.file = SDL_strdup(text);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    drop(SDL_DROPFILE, "/discs/first disc.cue");
    drop(SDL_DROPTEXT, "some text");
    drop(SDL_DROPFILE, "/discs/second.zip");
    ASSERT_TRUE(m_window->present(quadrants()).has_value());
    const std::vector<std::filesystem::path> expected{"/discs/first disc.cue", "/discs/second.zip"};
    EXPECT_EQ(m_window->take_dropped_files(), expected);
    EXPECT_TRUE(m_window->take_dropped_files().empty()) << "taken once";
}

TEST_F(SdlWindow, QuitRequestClosesIt)
{
    open({288, 216});
    EXPECT_TRUE(m_window->is_open());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ASSERT_TRUE(m_window->present(quadrants()).has_value());
    EXPECT_FALSE(m_window->is_open());
}

TEST_F(SdlWindow, FullscreenTakesTheScreenSizeAtTheOrigin)
{
    const auto screen = m_platform->primary_screen_size();
    ASSERT_TRUE(screen.has_value()) << screen.error();
    EXPECT_EQ(*screen, (ClientSize{1024, 768})) << "the screen of window_xvfb.sh";
    Cli cli;
    cli.fullscreen = true;
    cli.scale = 2;
    open(client_size(cli, *screen), Resizable::No);
    m_window->make_topmost_at_origin();
    show(quadrants());
    const auto g = test::window_geometry(m_id);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->x, 0);
    EXPECT_EQ(g->y, 0);
    EXPECT_EQ(g->width, 1024);
    EXPECT_EQ(g->height, 768);
    const auto shot = test::capture_window(m_id);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->at(2, 380), kRed) << "1024 x 768 is 4:3: no bars, the picture fills the client area";
    EXPECT_EQ(shot->at(2, 2), kRed);
    EXPECT_EQ(shot->at(1021, 765), kWhite);
}

} // namespace
} // namespace marvex
