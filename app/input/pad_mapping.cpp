#include "app/input/pad_mapping.hpp"

namespace marvex {

ButtonSet buttons_from_pad(const PadReading& pad, SwapAb swap)
{
    const double t = kAxisThreshold;
    ButtonSet set;
    set[PlaydiaButton::Up] = pad.dpad_up || pad.left_y > t || pad.right_y > t;
    set[PlaydiaButton::Down] = pad.dpad_down || pad.left_y < -t || pad.right_y < -t;
    set[PlaydiaButton::Left] = pad.dpad_left || pad.left_x < -t || pad.right_x < -t;
    set[PlaydiaButton::Right] = pad.dpad_right || pad.left_x > t || pad.right_x > t;
    set[PlaydiaButton::A] = pad.east;
    set[PlaydiaButton::B] = pad.south;
    set[PlaydiaButton::Start] = pad.start;
    set[PlaydiaButton::Select] = pad.back;
    return apply_swap(set, swap);
}

} // namespace marvex
