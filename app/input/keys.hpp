#pragma once
// The keyboard keys that the window reads and `--remap` names, and their names.
#include "core/player/buttons.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace marvex {

// A keyboard key that `--remap` can name. Escape and Pause exist but can never be bound.
enum class HostKey : std::uint8_t {
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Tab,
    Backspace,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Escape,
    Pause,
};

struct Remapping {
    PlaydiaButton button = PlaydiaButton::Up;
    HostKey key = HostKey::Up;
    bool operator==(const Remapping&) const = default;
};

// Looks a `--remap` key name up (already trimmed and lower-cased); none when unknown.
std::optional<HostKey> host_key_from_name(std::string_view name);

// The key as the start-up lines name it: "Up", "Z", "0", "F5", "Enter", "Space", "PageUp", "RShift",
// "LCtrl", "RAlt", "Esc".
std::string_view host_key_label(HostKey key);

} // namespace marvex
