#pragma once
// A standard gamepad as the console's eight buttons: one mapping for every frontend (the window's
// gamepads and the libretro core's RetroPad).
#include "core/player/buttons.hpp"

namespace marvex {

// A stick or trigger counts as pushed when it is strictly past half its travel in that direction.
constexpr bool past_half_way(double travel)
{
    return travel > 0.5;
}

// One gamepad's inputs that the console buttons use. Axes are fractions of their travel, from -1.0
// to 1.0, Y positive up.
struct PadReading {
    bool dpad_up = false;
    bool dpad_down = false;
    bool dpad_left = false;
    bool dpad_right = false;
    bool south = false; // bottom face button
    bool east = false;  // right-hand face button
    bool start = false;
    bool back = false; // Back, Select
    double left_x = 0.0;
    double left_y = 0.0;
    double right_x = 0.0;
    double right_y = 0.0;
};

// D-pad or either stick past half way for the directions, east = a and south = b, Start, and Back
// for select.
ButtonSet buttons_from_pad(const PadReading& pad);

} // namespace marvex
