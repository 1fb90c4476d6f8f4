/*
 * Translates between keyboard keys, console buttons and SDL scancodes. build_key_map() starts from
 * the default map, keyboard_buttons() reads the result against the held keys and ends with
 * apply_swap(), and bound_keys_line() describes the same map and swap as text. Much of it leans on
 * the order of HostKey, with Pause last: labels are indexed by it, and scancodes of digits,
 * letters and function keys are computed from distances within it.
 */
#include "app/input.hpp"

#include <SDL_scancode.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace marvex {

KeyMap default_key_map()
{
    return {
        {PlaydiaButton::Up, HostKey::Up},
        {PlaydiaButton::Down, HostKey::Down},
        {PlaydiaButton::Left, HostKey::Left},
        {PlaydiaButton::Right, HostKey::Right},
        {PlaydiaButton::A, HostKey::Z},
        {PlaydiaButton::B, HostKey::X},
        {PlaydiaButton::Start, HostKey::Enter},
        {PlaydiaButton::Select, HostKey::RightShift},
    };
}

// Old pairs of the button go first, so a button never keeps its former key. Keys are not checked
// for double use: remapping A to X leaves B on X as well, and X then presses both.
KeyMap build_key_map(std::span<const Remapping> remappings)
{
    KeyMap map = default_key_map();
    for (const Remapping& r : remappings) {
        std::erase_if(map, [&](const KeyBinding& b) { return b.button == r.button; });
        map.push_back({r.button, r.key});
    }
    return map;
}

// `set` is a copy, so the caller's buttons stay as they were. Buttons are exchanged, not keys,
// which makes the swap work the same after any remapping.
ButtonSet apply_swap(ButtonSet set, SwapAb swap)
{
    if (swap == SwapAb::On) {
        std::swap(set[PlaydiaButton::A], set[PlaydiaButton::B]);
    }
    return set;
}

ButtonSet keyboard_buttons(const KeyMap& map, const KeyState& keys, SwapAb swap)
{
    ButtonSet set;
    for (const KeyBinding& b : map) {
        // Buttons are only ever switched on here, so a released key later in the map cannot undo a
        // held one for the same button.
        if (keys.is_key_down(b.key)) {
            set[b.button] = true;
        }
    }
    return apply_swap(set, swap);
}

std::string_view host_key_label(HostKey key)
{
    static constexpr std::array<std::string_view, static_cast<std::size_t>(HostKey::Pause) + 1> kLabels{
        "0",        "1",      "2",      "3",     "4",     "5",         "6",      "7",    "8",     "9",
        "A",        "B",      "C",      "D",     "E",     "F",         "G",      "H",    "I",     "J",
        "K",        "L",      "M",      "N",     "O",     "P",         "Q",      "R",    "S",     "T",
        "U",        "V",      "W",      "X",     "Y",     "Z",         "F1",     "F2",   "F3",    "F4",
        "F5",       "F6",     "F7",     "F8",    "F9",    "F10",       "F11",    "F12",  "Up",    "Down",
        "Left",     "Right",  "Space",  "Enter", "Tab",   "Backspace", "Delete", "Home", "End",   "PageUp",
        "PageDown", "LShift", "RShift", "LCtrl", "RCtrl", "LAlt",      "RAlt",   "Esc",  "Pause",
    };
    // Too few labels would leave empty ones at the end, which this catches; two labels exchanged
    // in the middle would still pass.
    static_assert(kLabels.back() == "Pause", "one label for every key, in HostKey order");
    return kLabels[static_cast<std::size_t>(key)];
}

std::optional<std::string> bound_keys_line(const KeyMap& map, SwapAb swap)
{
    // With the swap, a key bound to a drives b and the other way round.
    const auto source = [&](PlaydiaButton button) {
        if (swap == SwapAb::On && (button == PlaydiaButton::A || button == PlaydiaButton::B)) {
            return button == PlaydiaButton::A ? PlaydiaButton::B : PlaydiaButton::A;
        }
        return button;
    };
    const auto keys_of = [](const KeyMap& keys, PlaydiaButton button) {
        std::vector<std::string_view> labels;
        for (const KeyBinding& b : keys) {
            if (b.button == button) {
                labels.push_back(host_key_label(b.key));
            }
        }
        return fmt::format("{}", fmt::join(labels, "/"));
    };
    const KeyMap defaults = default_key_map();
    std::vector<std::string> pairs;
    bool changed = false;
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        const auto button = static_cast<PlaydiaButton>(i);
        const std::string keys = keys_of(map, source(button));
        // Labels are compared, not options: remapping A to X and B to Z with the swap on drives A
        // by Z and B by X again, so no line results.
        changed = changed || keys != keys_of(defaults, button);
        pairs.push_back(fmt::format("{}={}", button_name(button), keys));
    }
    if (!changed) {
        return std::nullopt;
    }
    return fmt::format("keys: {}", fmt::join(pairs, " "));
}

// The range tests build on each other: each one relies on the lower keys having returned already,
// so the distance is never negative. F5, for example, is 4 past F1 and gives SDL_SCANCODE_F1 + 4.
int sdl_scancode(HostKey key)
{
    const auto k = static_cast<int>(key);
    if (key <= HostKey::Num9) {
        // SDL orders the digit row 1..9 then 0.
        return key == HostKey::Num0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (k - static_cast<int>(HostKey::Num1));
    }
    if (key <= HostKey::Z) {
        return SDL_SCANCODE_A + (k - static_cast<int>(HostKey::A));
    }
    if (key <= HostKey::F12) {
        return SDL_SCANCODE_F1 + (k - static_cast<int>(HostKey::F1));
    }
    switch (key) {
    case HostKey::Up: return SDL_SCANCODE_UP;
    case HostKey::Down: return SDL_SCANCODE_DOWN;
    case HostKey::Left: return SDL_SCANCODE_LEFT;
    case HostKey::Right: return SDL_SCANCODE_RIGHT;
    case HostKey::Space: return SDL_SCANCODE_SPACE;
    case HostKey::Enter: return SDL_SCANCODE_RETURN;
    case HostKey::Tab: return SDL_SCANCODE_TAB;
    case HostKey::Backspace: return SDL_SCANCODE_BACKSPACE;
    case HostKey::Delete: return SDL_SCANCODE_DELETE;
    case HostKey::Home: return SDL_SCANCODE_HOME;
    case HostKey::End: return SDL_SCANCODE_END;
    case HostKey::PageUp: return SDL_SCANCODE_PAGEUP;
    case HostKey::PageDown: return SDL_SCANCODE_PAGEDOWN;
    case HostKey::LeftShift: return SDL_SCANCODE_LSHIFT;
    case HostKey::RightShift: return SDL_SCANCODE_RSHIFT;
    case HostKey::LeftCtrl: return SDL_SCANCODE_LCTRL;
    case HostKey::RightCtrl: return SDL_SCANCODE_RCTRL;
    case HostKey::LeftAlt: return SDL_SCANCODE_LALT;
    case HostKey::RightAlt: return SDL_SCANCODE_RALT;
    case HostKey::Escape: return SDL_SCANCODE_ESCAPE;
    case HostKey::Pause: return SDL_SCANCODE_PAUSE;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

// Searches sdl_scancode() backwards instead of keeping a second table, so the two directions
// cannot disagree. Codes that no HostKey maps to, such as the keypad's Enter, give none.
std::optional<HostKey> host_key_of_scancode(int code)
{
    for (int k = 0; k <= static_cast<int>(HostKey::Pause); ++k) {
        // Without the UNKNOWN test, an unknown code would match any key that falls to the default
        // case of sdl_scancode().
        if (code != SDL_SCANCODE_UNKNOWN && sdl_scancode(static_cast<HostKey>(k)) == code) {
            return static_cast<HostKey>(k);
        }
    }
    return std::nullopt;
}

} // namespace marvex
