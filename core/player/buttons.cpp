/*
 * Maps a button to its fixed lower-case name with a switch over the eight enumerators, with no
 * state.
 */
#include "core/player/buttons.hpp"

namespace marvex {

std::string_view button_name(PlaydiaButton button)
{
    switch (button) {
    case PlaydiaButton::Up:
        return "up";
    case PlaydiaButton::Down:
        return "down";
    case PlaydiaButton::Left:
        return "left";
    case PlaydiaButton::Right:
        return "right";
    case PlaydiaButton::A:
        return "a";
    case PlaydiaButton::B:
        return "b";
    case PlaydiaButton::Start:
        return "start";
    case PlaydiaButton::Select:
        return "select";
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return "";
}

} // namespace marvex
