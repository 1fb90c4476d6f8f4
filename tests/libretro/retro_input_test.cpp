// The RetroPad's buttons and left stick as the console's eight buttons.
#include "libretro/retro_input.hpp"
#include "tests/support/button_sets.hpp"

#include <gtest/gtest.h>

namespace marvex::retro {
namespace {

// Checks how a pad's button mask and stick position become the console's button set in
// buttons_from_pad, and what input_descriptors lists for the frontend. The mapping tests run one
// pad state per table row and print the row's input on failure. The helper here builds the mask by
// setting one bit per RetroPad id, so id 8 (A) gives 1 << 8 = 256, while the stick test fills in
// left_x and left_y itself.
PadState pressed(std::initializer_list<unsigned> ids)
{
    PadState pad;
    for (unsigned id : ids) {
        pad.buttons |= 1u << id;
    }
    return pad;
}

TEST(RetroInput, ButtonsMapToTheConsolesButtons)
{
    struct Case {
        unsigned id;
        ButtonSet expected;
    };
    const Case cases[] = {
        {RETRO_DEVICE_ID_JOYPAD_UP, test::button_set({PlaydiaButton::Up})},
        {RETRO_DEVICE_ID_JOYPAD_DOWN, test::button_set({PlaydiaButton::Down})},
        {RETRO_DEVICE_ID_JOYPAD_LEFT, test::button_set({PlaydiaButton::Left})},
        {RETRO_DEVICE_ID_JOYPAD_RIGHT, test::button_set({PlaydiaButton::Right})},
        {RETRO_DEVICE_ID_JOYPAD_A, test::button_set({PlaydiaButton::A})}, // east face button
        {RETRO_DEVICE_ID_JOYPAD_B, test::button_set({PlaydiaButton::B})}, // south face button
        {RETRO_DEVICE_ID_JOYPAD_START, test::button_set({PlaydiaButton::Start})},
        {RETRO_DEVICE_ID_JOYPAD_SELECT, test::button_set({PlaydiaButton::Select})},
        {RETRO_DEVICE_ID_JOYPAD_X, ButtonSet{}},
        {RETRO_DEVICE_ID_JOYPAD_Y, ButtonSet{}},
        {RETRO_DEVICE_ID_JOYPAD_L, ButtonSet{}},
        {RETRO_DEVICE_ID_JOYPAD_R, ButtonSet{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buttons_from_pad(pressed({c.id})), c.expected) << "RetroPad id " << c.id;
    }
    // Two bits in one mask must give both buttons, so the mapping may not stop at the first match.
    EXPECT_EQ(buttons_from_pad(pressed({RETRO_DEVICE_ID_JOYPAD_A, RETRO_DEVICE_ID_JOYPAD_START})),
              test::button_set({PlaydiaButton::A, PlaydiaButton::Start}));
}

TEST(RetroInput, LeftStickCountsPastHalfWayOnly)
{
    struct Case {
        std::int16_t x, y;
        ButtonSet expected;
    };
    // Twice 16383 is 32766, still below 32767, while twice 16384 is 32768 and past it; both signs
    // follow the same limit. The last row uses the extremes, where the magnitude of -32768 does
    // not fit in an int16_t.
    const Case cases[] = {
        {0, 0, ButtonSet{}},
        {16383, 0, ButtonSet{}}, // exactly half of 32767 is not past it
        {16384, 0, test::button_set({PlaydiaButton::Right})},
        {-16383, 0, ButtonSet{}},
        {-16384, 0, test::button_set({PlaydiaButton::Left})},
        {0, -16384, test::button_set({PlaydiaButton::Up})}, // the RetroPad's Y grows downwards
        {0, 16384, test::button_set({PlaydiaButton::Down})},
        {-32768, 32767, test::button_set({PlaydiaButton::Left, PlaydiaButton::Down})},
    };
    for (const Case& c : cases) {
        PadState pad;
        pad.left_x = c.x;
        pad.left_y = c.y;
        EXPECT_EQ(buttons_from_pad(pad), c.expected) << "stick " << c.x << "," << c.y;
    }
    // Pad and stick are merged without either winning, so even opposite directions both come
    // through.
    PadState both = pressed({RETRO_DEVICE_ID_JOYPAD_UP});
    both.left_y = 20000;
    EXPECT_EQ(buttons_from_pad(both), test::button_set({PlaydiaButton::Up, PlaydiaButton::Down}));
}

TEST(RetroInput, DescriptorsNameEveryConsoleButtonAndEndTheList)
{
    const auto list = input_descriptors();
    // The size must hold before the lines below index the list; the extra entry is the terminator
    // with a null description.
    ASSERT_EQ(list.size(), kButtonCount + 1);
    EXPECT_EQ(list.back().description, nullptr);
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        EXPECT_NE(list[i].description, nullptr);
        EXPECT_EQ(list[i].device, unsigned{RETRO_DEVICE_JOYPAD});
    }
}

} // namespace
} // namespace marvex::retro
