#include "libretro/retro_input.hpp"

#include <array>

namespace marvex::retro {
namespace {

// The digital buttons the console uses, with their console names.
struct PadButton {
    unsigned id; // RETRO_DEVICE_ID_JOYPAD_*
    PlaydiaButton button;
    const char* description;
};

constexpr std::array<PadButton, kButtonCount> kPadButtons{{
    {RETRO_DEVICE_ID_JOYPAD_UP, PlaydiaButton::Up, "Up"},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, PlaydiaButton::Down, "Down"},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, PlaydiaButton::Left, "Left"},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, PlaydiaButton::Right, "Right"},
    {RETRO_DEVICE_ID_JOYPAD_A, PlaydiaButton::A, "A"},
    {RETRO_DEVICE_ID_JOYPAD_B, PlaydiaButton::B, "B"},
    {RETRO_DEVICE_ID_JOYPAD_START, PlaydiaButton::Start, "Start"},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, PlaydiaButton::Select, "Select"},
}};

// A stick counts as pushed when it is beyond half its travel, strictly: |value| / 32767 > 1/2.
bool past_half(std::int16_t value)
{
    return 2 * static_cast<int>(value) > 32767;
}
bool past_half_negative(std::int16_t value)
{
    return 2 * static_cast<int>(value) < -32767;
}

constexpr std::array<retro_input_descriptor, kButtonCount + 1> descriptors()
{
    std::array<retro_input_descriptor, kButtonCount + 1> list{};
    for (std::size_t i = 0; i < kPadButtons.size(); ++i) {
        list[i] = {0, RETRO_DEVICE_JOYPAD, 0, kPadButtons[i].id, kPadButtons[i].description};
    }
    list[kButtonCount] = {0, 0, 0, 0, nullptr};
    return list;
}

constexpr std::array<retro_input_descriptor, kButtonCount + 1> kDescriptors = descriptors();

} // namespace

PadState read_pad(retro_input_state_t input_state)
{
    PadState pad;
    for (const PadButton& entry : kPadButtons) {
        if (input_state(0, RETRO_DEVICE_JOYPAD, 0, entry.id) != 0) {
            pad.buttons |= 1u << entry.id;
        }
    }
    pad.left_x = input_state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
    pad.left_y = input_state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
    return pad;
}

ButtonSet buttons_from_pad(const PadState& pad)
{
    ButtonSet set;
    for (const PadButton& entry : kPadButtons) {
        set[entry.button] = (pad.buttons >> entry.id & 1u) != 0;
    }
    set[PlaydiaButton::Up] = set[PlaydiaButton::Up] || past_half_negative(pad.left_y);
    set[PlaydiaButton::Down] = set[PlaydiaButton::Down] || past_half(pad.left_y);
    set[PlaydiaButton::Left] = set[PlaydiaButton::Left] || past_half_negative(pad.left_x);
    set[PlaydiaButton::Right] = set[PlaydiaButton::Right] || past_half(pad.left_x);
    return set;
}

std::span<const retro_input_descriptor> input_descriptors()
{
    return kDescriptors;
}

} // namespace marvex::retro
