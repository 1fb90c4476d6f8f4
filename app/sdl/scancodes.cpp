/*
 * Translates between the program's host keys and SDL scancodes in both directions. The forward
 * direction relies on the order of HostKey: contiguous runs are mapped by their offset, the
 * remaining keys by a switch. The backward direction has no table of its own but searches the
 * forward one, so a key added there is found both ways as long as it lies within the searched
 * range.
 */
#include "app/sdl/scancodes.hpp"

#include <SDL_scancode.h>

#include <array>

namespace marvex {

int sdl_scancode(HostKey key)
{
    const auto k = static_cast<int>(key);
    if (key <= HostKey::Num9) {
        // SDL orders the digit row 1..9 then 0.
        return key == HostKey::Num0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (k - static_cast<int>(HostKey::Num1));
    }
    // The range tests build on each other: digits come first in the enum, then the letters, then
    // the function keys. A key three places after HostKey::A becomes SDL_SCANCODE_A + 3, which is
    // SDL_SCANCODE_D.
    if (key <= HostKey::Z) {
        return SDL_SCANCODE_A + (k - static_cast<int>(HostKey::A));
    }
    if (key <= HostKey::F12) {
        return SDL_SCANCODE_F1 + (k - static_cast<int>(HostKey::F1));
    }
    switch (key) {
    case HostKey::Up:
        return SDL_SCANCODE_UP;
    case HostKey::Down:
        return SDL_SCANCODE_DOWN;
    case HostKey::Left:
        return SDL_SCANCODE_LEFT;
    case HostKey::Right:
        return SDL_SCANCODE_RIGHT;
    case HostKey::Space:
        return SDL_SCANCODE_SPACE;
    case HostKey::Enter:
        return SDL_SCANCODE_RETURN;
    case HostKey::Tab:
        return SDL_SCANCODE_TAB;
    case HostKey::Backspace:
        return SDL_SCANCODE_BACKSPACE;
    case HostKey::Delete:
        return SDL_SCANCODE_DELETE;
    case HostKey::Home:
        return SDL_SCANCODE_HOME;
    case HostKey::End:
        return SDL_SCANCODE_END;
    case HostKey::PageUp:
        return SDL_SCANCODE_PAGEUP;
    case HostKey::PageDown:
        return SDL_SCANCODE_PAGEDOWN;
    case HostKey::LeftShift:
        return SDL_SCANCODE_LSHIFT;
    case HostKey::RightShift:
        return SDL_SCANCODE_RSHIFT;
    case HostKey::LeftCtrl:
        return SDL_SCANCODE_LCTRL;
    case HostKey::RightCtrl:
        return SDL_SCANCODE_RCTRL;
    case HostKey::LeftAlt:
        return SDL_SCANCODE_LALT;
    case HostKey::RightAlt:
        return SDL_SCANCODE_RALT;
    case HostKey::Escape:
        return SDL_SCANCODE_ESCAPE;
    case HostKey::Pause:
        return SDL_SCANCODE_PAUSE;
    default:
        return SDL_SCANCODE_UNKNOWN;
    }
}

std::optional<HostKey> host_key_of_scancode(int code)
{
    // Pause has to stay the last enumerator, because the search ends there. The unknown code is
    // ruled out so that it cannot match a key that has no scancode.
    for (int k = 0; k <= static_cast<int>(HostKey::Pause); ++k) {
        if (code != SDL_SCANCODE_UNKNOWN && sdl_scancode(static_cast<HostKey>(k)) == code) {
            return static_cast<HostKey>(k);
        }
    }
    return std::nullopt;
}

} // namespace marvex
