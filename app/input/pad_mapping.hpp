#pragma once
#include "app/input/key_map.hpp"
#include "core/player/buttons.hpp"


namespace marvex {

// A stick counts as pushed beyond this value, strictly, in either direction.
inline constexpr double kAxisThreshold = 0.5;

// One gamepad's inputs that the console buttons use. Axes run from -1.0 to 1.0, Y positive up.
struct PadReading {
    bool dpad_up = false;
    bool dpad_down = false;
    bool dpad_left = false;
    bool dpad_right = false;
    bool south = false; // bottom face button
    bool east = false;  // right-hand face button
    bool start = false;
    bool back = false;
    double left_x = 0.0;
    double left_y = 0.0;
    double right_x = 0.0;
    double right_y = 0.0;
};

// The first gamepad's controls that are hotkeys, not console buttons. The trigger runs 0 to 1.
struct PadHotkeys {
    bool guide = false;          // pause / resume
    bool left_shoulder = false;  // quick load
    bool right_shoulder = false; // quick save
    double right_trigger = 0.0;  // fast-forward while past half way
};

// D-pad or either stick for the directions, east = a and south = b (exchanged with `SwapAb::On`),
// Start and Back (select).
ButtonSet buttons_from_pad(const PadReading& pad, SwapAb swap);

} // namespace marvex
