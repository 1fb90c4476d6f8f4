#pragma once
#include "core/player/buttons.hpp"

#include <initializer_list>

namespace marvex::test {

// The set holding exactly `buttons`.
inline ButtonSet button_set(std::initializer_list<PlaydiaButton> buttons)
{
    ButtonSet set;
    for (PlaydiaButton b : buttons) {
        set[b] = true;
    }
    return set;
}

} // namespace marvex::test
