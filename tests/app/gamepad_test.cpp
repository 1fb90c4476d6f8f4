/*
 * Drives SDL virtual joysticks by hand and checks which console buttons, hotkeys and log lines the
 * gamepad layer makes of them. The fixture first learns the virtual pad's GUID, puts a mapping for
 * it in the environment and only then starts the gamepad layer, because SDL reads that variable as
 * its controller support starts. A test attaches a pad with connect(), sets raw buttons and axes
 * through the returned handle, and calls read(), which polls SDL before asking for the buttons.
 * One table-driven test covers the mapping; the others cover connection, a second pad and the
 * hotkey controls.
 */
#include "app/input/pad_mapping.hpp"
#include "app/sdl/sdl_gamepad.hpp"

#include "core/common/log.hpp"
#include "tests/app/window_test_support.hpp"
#include "tests/support/button_sets.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace marvex {
namespace {

using B = PlaydiaButton;

// Virtual pad layout: buttons 0..7 and axes 0..3, wired up by a mapping given through
// SDL_GAMECONTROLLERCONFIG. South is deliberately button 3 and east button 2, so that a mapping
// that was not honoured shows up as wrong buttons.
// Guide, the shoulders and the right trigger are the window's hotkeys, not console buttons.
enum VirtualButton {
    // These numbers are the b0 to b10 of the mapping string in SetUp(), so the two must change
    // together.
    Back = 0,
    Start = 1,
    East = 2,
    South = 3,
    DUp = 4,
    DDown = 5,
    DLeft = 6,
    DRight = 7,
    Guide = 8,
    LeftShoulder = 9,
    RightShoulder = 10
};
// Likewise the a0 to a4 of the mapping string.
enum VirtualAxis { LeftX = 0, LeftY = 1, RightX = 2, RightY = 3, RightTrigger = 4 };
// Both counts are one more than the highest index above; SDL does not accept input on a button or
// axis beyond them.
constexpr int kButtons = 11;
constexpr int kAxes = 5;
constexpr const char* kPadName = "Marvex Test Pad";

// Returns the new pad's device index, or a negative value on failure. The device name differs from
// kPadName on purpose of the log test: a connect message with kPadName shows that the name came
// from the mapping.
int attach_virtual_pad()
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = kAxes;
    desc.nbuttons = kButtons;
    desc.vendor_id = 0x1209;
    desc.product_id = 0x0001;
    desc.name = "virtual pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The GUID SDL gives the virtual pad, learnt from a throw-away attachment.
std::string virtual_pad_guid()
{
    // SDL is started just for this lookup and shut down again, so that init_gamepad() later starts
    // it afresh with the mapping in place.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    const int index = attach_virtual_pad();
    // A GUID takes 32 hex digits and a terminator, so 64 bytes are ample.
    char text[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
    return text;
}

class VirtualGamepad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plus in righttrigger:+a4 maps only the positive half of the axis, so an axis resting
        // at 0 is a released trigger. With the full axis, 0 would read as half pressed.
        const std::string mapping = virtual_pad_guid() + "," + kPadName +
                                    ",back:b0,start:b1,b:b2,a:b3,dpup:b4,dpdown:b5,dpleft:b6,dpright:b7,"
                                    "leftx:a0,lefty:a1,rightx:a2,righty:a3,guide:b8,leftshoulder:b9,rightshoulder:b10,"
                                    "righttrigger:+a4,platform:Linux,";
        // Must come before init_gamepad(): a mapping set later would not be picked up at start.
        m_config = std::make_unique<test::ScopedEnv>("SDL_GAMECONTROLLERCONFIG", mapping);
        m_log = std::make_unique<test::LogCapture>();
        m_state = init_gamepad();
        ASSERT_TRUE(m_state.has_value());
    }
    // Runs even when the assertion in SetUp() fails, so it has to cope with an empty m_state. The
    // handles and the state are let go before SDL_Quit(), while SDL is still running.
    void TearDown() override
    {
        for (SDL_Joystick* j : m_handles) {
            SDL_JoystickClose(j);
        }
        m_state.reset();
        SDL_Quit();
    }

    // Attaches a pad and lets the gamepad layer see it; returns its joystick handle.
    SDL_Joystick* connect()
    {
        // This handle is the test's own, used to set raw input; the gamepad layer learns of the
        // pad from the event polled below.
        const int index = attach_virtual_pad();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        m_handles.push_back(joystick);
        poll_gamepad_events(*m_state);
        return joystick;
    }
    ButtonSet read(SwapAb swap = SwapAb::Off)
    {
        // Values set on a virtual pad reach SDL's state at its next update, so reading without
        // polling would give the old ones.
        poll_gamepad_events(*m_state);
        return gamepad_buttons(*m_state, swap);
    }
    std::vector<std::string> pad_log() const { return m_log->messages(kLogGamepad); }

    std::unique_ptr<test::ScopedEnv> m_config;
    std::unique_ptr<test::LogCapture> m_log;
    std::optional<GamepadState> m_state;
    std::vector<SDL_Joystick*> m_handles;
};

struct PadCase {
    const char* name;
    std::vector<std::pair<int, int>> buttons; // virtual button, value
    std::vector<std::pair<int, int>> axes;    // virtual axis, raw SDL value (Y grows downwards)
    SwapAb swap;
    ButtonSet expected;
};

// Inputs a row does not list stay at rest, since each case gets a fresh fixture. 26214 / 32767 is
// 0.8, hence the names ending in 08, and a LeftY of -26214 is up.
const PadCase kPadCases[] = {
    {"idle", {}, {}, SwapAb::Off, {}},
    {"dpad_up_left", {{DUp, 1}, {DLeft, 1}}, {}, SwapAb::Off, test::button_set({B::Up, B::Left})},
    {"dpad_down_right", {{DDown, 1}, {DRight, 1}}, {}, SwapAb::Off, test::button_set({B::Down, B::Right})},
    {"left_stick_up_right_08", {}, {{LeftX, 26214}, {LeftY, -26214}}, SwapAb::Off, test::button_set({B::Up, B::Right})},
    {"right_stick_down_left_08",
     {},
     {{RightX, -26214}, {RightY, 26214}},
     SwapAb::Off,
     test::button_set({B::Down, B::Left})},
    // 16383 / 32767 is just below one half, 16384 / 32767 just above: only the latter counts.
    {"sticks_at_half_do_not_count",
     {},
     {{LeftX, 16383}, {LeftY, -16383}, {RightX, -16383}, {RightY, 16383}},
     SwapAb::Off,
     {}},
    {"sticks_just_beyond_half",
     {},
     {{LeftX, 16384}, {RightY, -16384}},
     SwapAb::Off,
     test::button_set({B::Right, B::Up})},
    {"east_is_a", {{East, 1}}, {}, SwapAb::Off, test::button_set({B::A})},
    {"south_is_b", {{South, 1}}, {}, SwapAb::Off, test::button_set({B::B})},
    {"swap_east_is_b", {{East, 1}}, {}, SwapAb::On, test::button_set({B::B})},
    {"swap_south_is_a", {{South, 1}}, {}, SwapAb::On, test::button_set({B::A})},
    {"start_and_back", {{Start, 1}, {Back, 1}}, {}, SwapAb::Off, test::button_set({B::Start, B::Select})},
};

class PadMapping : public VirtualGamepad, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadMapping, InputsGiveButtons)
{
    const PadCase& c = GetParam();
    SDL_Joystick* pad = connect();
    // The row's inputs are set before the single read, so they count as held together.
    for (const auto& [button, value] : c.buttons) {
        SDL_JoystickSetVirtualButton(pad, button, static_cast<Uint8>(value));
    }
    for (const auto& [axis, value] : c.axes) {
        SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(value));
    }
    EXPECT_EQ(read(c.swap), c.expected);
}

// The row's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Virtual, PadMapping, ::testing::ValuesIn(kPadCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VirtualGamepad, ConnectAndDisconnectAreLoggedWithNameAndId)
{
    EXPECT_EQ(read(), ButtonSet{}) << "no pad connected";
    SDL_Joystick* pad = connect();
    // Taken while the pad is attached, to be compared with the disconnect message after it has
    // gone.
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    SDL_JoystickSetVirtualButton(pad, Start, 1);
    EXPECT_EQ(read(), test::button_set({B::Start}));
    // Takes a device index, not an instance id; 0 is the sole pad. Start is still held here, so
    // the next read shows that a held button is dropped too.
    SDL_JoystickDetachVirtual(0);
    EXPECT_EQ(read(), ButtonSet{}) << "a disconnected pad stops contributing";
    const std::vector<std::string> expected{"Gamepad support enabled", std::string("Gamepad connected: ") + kPadName,
                                            "Gamepad disconnected: " + std::to_string(id)};
    EXPECT_EQ(pad_log(), expected);
}

TEST_F(VirtualGamepad, SecondPadIsIgnoredWhileTheFirstIsConnected)
{
    SDL_Joystick* first = connect();
    SDL_Joystick* second = connect();
    // South stays held on the second pad to the end, so it gives B without a new press once that
    // pad takes over.
    SDL_JoystickSetVirtualButton(second, South, 1);
    EXPECT_EQ(read(), ButtonSet{});
    SDL_JoystickSetVirtualButton(first, East, 1);
    EXPECT_EQ(read(), test::button_set({B::A}));
    SDL_JoystickDetachVirtual(0); // the first pad goes away: the second takes over
    EXPECT_EQ(read(), test::button_set({B::B}));
}

TEST_F(VirtualGamepad, HotkeyControlsAreReadApartFromTheButtons)
{
    SDL_Joystick* pad = connect();
    ASSERT_NE(pad, nullptr);
    const auto hotkeys = [&] {
        poll_gamepad_events(*m_state);
        return gamepad_hotkeys(*m_state);
    };
    PadHotkeys idle = hotkeys();
    EXPECT_FALSE(idle.guide || idle.left_shoulder || idle.right_shoulder);
    // A resting trigger must not count as pulled; the reader in hotkeys.hpp compares this value
    // with a threshold.
    EXPECT_LE(idle.right_trigger, 0.0);
    SDL_JoystickSetVirtualButton(pad, Guide, 1);
    SDL_JoystickSetVirtualButton(pad, LeftShoulder, 1);
    SDL_JoystickSetVirtualButton(pad, RightShoulder, 1);
    SDL_JoystickSetVirtualAxis(pad, RightTrigger, 32767);
    // Brings the values just set into SDL's joystick state.
    SDL_JoystickUpdate();
    const PadHotkeys held = hotkeys();
    EXPECT_TRUE(held.guide);
    EXPECT_TRUE(held.left_shoulder);
    EXPECT_TRUE(held.right_shoulder);
    EXPECT_GT(held.right_trigger, 0.9);
    EXPECT_EQ(read(), ButtonSet{}) << "none of them is a console button";
}

} // namespace
} // namespace marvex
