#pragma once
// The RetroPad as the console's eight buttons.
#include "core/player/buttons.hpp"
#include "core/player/pad_buttons.hpp"

#include <libretro.h>

#include <cstdint>
#include <span>

namespace marvex::retro {

// What one RetroPad shows in a frame: its digital buttons and its left stick.
struct PadState {
    // Indexed by RETRO_DEVICE_ID_JOYPAD_*.
    std::uint32_t buttons = 0; // bit `id` set while that button is down
    std::int16_t left_x = 0;   // -32768 (left) to 32767 (right)
    std::int16_t left_y = 0;   // -32768 (up) to 32767 (down)
};

// Reads port 0's RetroPad through the frontend's input-state callback.
PadState read_pad(retro_input_state_t input_state);

// The pad's console buttons (the one pad mapping, buttons_from_pad): the RetroPad's A is its east
// face button and B its south one; only the left stick is read.
ButtonSet buttons_from_pad(const PadState& pad);

// The names the frontend shows for the RetroPad's buttons; the list ends with an entry whose
// description is null.
std::span<const retro_input_descriptor> input_descriptors();

} // namespace marvex::retro
