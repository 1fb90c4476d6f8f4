#pragma once
#include "app/input/key_map.hpp"
#include "core/player/buttons.hpp"
#include "core/player/pad_buttons.hpp"

namespace marvex {

// The first gamepad's controls that are hotkeys, not console buttons. The trigger runs 0 to 1.
struct PadHotkeys {
    bool guide = false;          // pause / resume
    bool left_shoulder = false;  // quick load
    bool right_shoulder = false; // quick save
    double right_trigger = 0.0;  // fast-forward while past half way
};

// The console buttons of the pad (buttons_from_pad), with a and b exchanged under `SwapAb::On`.
ButtonSet buttons_from_pad(const PadReading& pad, SwapAb swap);

} // namespace marvex
