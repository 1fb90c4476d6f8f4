/*
 * Turns the frontend's raw pad state into the console's button set and supplies the button labels
 * the frontend shows. One table of ids and names drives both the polling in read_pad and the
 * descriptor list, which is built at compile time. In a host frame read_pad runs first, after the
 * frontend's input poll, and buttons_from_pad then translates its result without calling the
 * frontend.
 */
#include "libretro/retro_input.hpp"

#include <array>

namespace marvex::retro {
namespace {

// The digital buttons the console uses, with their console names.
struct PadButton {
    unsigned id; // RETRO_DEVICE_ID_JOYPAD_*
    const char* description;
};

// A missing entry would still compile as a zeroed one, whose null description would end the
// descriptor list early.
constexpr std::array<PadButton, kButtonCount> kPadButtons{{
    {RETRO_DEVICE_ID_JOYPAD_UP, "Up"},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},
    {RETRO_DEVICE_ID_JOYPAD_A, "A"},
    {RETRO_DEVICE_ID_JOYPAD_B, "B"},
    {RETRO_DEVICE_ID_JOYPAD_START, "Start"},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, "Select"},
}};

// A stick axis as a fraction of its travel.
double travel(std::int16_t value)
{
    // Full negative travel goes slightly past -1: -32768 gives about -1.00003.
    return value / 32767.0;
}

constexpr std::array<retro_input_descriptor, kButtonCount + 1> descriptors()
{
    std::array<retro_input_descriptor, kButtonCount + 1> list{};
    for (std::size_t i = 0; i < kPadButtons.size(); ++i) {
        list[i] = {0, RETRO_DEVICE_JOYPAD, 0, kPadButtons[i].id, kPadButtons[i].description};
    }
    // The extra last slot is the terminator, as the frontend gets no length.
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
            // RETRO_DEVICE_ID_JOYPAD_A is 8, so A held sets 0x100.
            pad.buttons |= 1u << entry.id;
        }
    }
    pad.left_x = input_state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
    pad.left_y = input_state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
    return pad;
}

ButtonSet buttons_from_pad(const PadState& pad)
{
    const auto down = [&pad](unsigned id) { return (pad.buttons >> id & 1u) != 0; };
    PadReading reading;
    reading.dpad_up = down(RETRO_DEVICE_ID_JOYPAD_UP);
    reading.dpad_down = down(RETRO_DEVICE_ID_JOYPAD_DOWN);
    reading.dpad_left = down(RETRO_DEVICE_ID_JOYPAD_LEFT);
    reading.dpad_right = down(RETRO_DEVICE_ID_JOYPAD_RIGHT);
    reading.east = down(RETRO_DEVICE_ID_JOYPAD_A);
    reading.south = down(RETRO_DEVICE_ID_JOYPAD_B);
    reading.start = down(RETRO_DEVICE_ID_JOYPAD_START);
    reading.back = down(RETRO_DEVICE_ID_JOYPAD_SELECT);
    reading.left_x = travel(pad.left_x);
    reading.left_y = -travel(pad.left_y); // the RetroPad's Y grows downwards
    // The qualified name selects the shared mapping, which takes a PadReading.
    return marvex::buttons_from_pad(reading);
}

std::span<const retro_input_descriptor> input_descriptors()
{
    // The array has static lifetime, so the span stays valid after the call.
    return kDescriptors;
}

} // namespace marvex::retro
