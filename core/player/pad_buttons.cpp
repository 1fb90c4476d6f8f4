/*
 * Combines the pad's inputs into one button set, without keeping state between readings.
 */
#include "core/player/pad_buttons.hpp"

namespace marvex {

ButtonSet buttons_from_pad(const PadReading& pad)
{
    ButtonSet set;
    // The sources are simply joined, so sticks pushed opposite ways set both up and down. A stick
    // at exactly 0.5 sets neither.
    set[PlaydiaButton::Up] = pad.dpad_up || past_half_way(pad.left_y) || past_half_way(pad.right_y);
    set[PlaydiaButton::Down] = pad.dpad_down || past_half_way(-pad.left_y) || past_half_way(-pad.right_y);
    set[PlaydiaButton::Left] = pad.dpad_left || past_half_way(-pad.left_x) || past_half_way(-pad.right_x);
    set[PlaydiaButton::Right] = pad.dpad_right || past_half_way(pad.left_x) || past_half_way(pad.right_x);
    set[PlaydiaButton::A] = pad.east;
    set[PlaydiaButton::B] = pad.south;
    set[PlaydiaButton::Start] = pad.start;
    set[PlaydiaButton::Select] = pad.back;
    return set;
}

} // namespace marvex
