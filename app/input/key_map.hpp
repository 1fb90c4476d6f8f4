#pragma once
#include "app/input/keys.hpp"
#include "core/player/buttons.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

// Whether the a and b buttons are exchanged (`--swap-ab`); applied to keyboard and gamepad alike.
enum class SwapAb : bool { Off, On };

// The held/not-held state of the keyboard, as the window layer reports it.
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool is_key_down(HostKey key) const = 0;
};

struct KeyBinding {
    PlaydiaButton button = PlaydiaButton::Up;
    HostKey key = HostKey::Up;
    bool operator==(const KeyBinding&) const = default;
};

// Ordered (button, key) pairs: every button has exactly one key; a key may drive several buttons.
using KeyMap = std::vector<KeyBinding>;

// Arrows, Z = a, X = b, Enter = start, Right Shift = select, in button order.
KeyMap default_key_map();

// The default map with each remapping applied in order: every pair of the remapped button is
// removed, then the new pair is appended (so a later remap of a button replaces an earlier one).
KeyMap build_key_map(std::span<const Remapping> remappings);

// The buttons whose bound key is held now; a and b exchanged afterwards with `SwapAb::On`.
ButtonSet keyboard_buttons(const KeyMap& map, const KeyState& keys, SwapAb swap);

// Exchanges the a and b values of `set` when `swap` is on.
ButtonSet apply_swap(ButtonSet set, SwapAb swap);

// "keys: up=Up down=Down left=Left right=Right a=Space b=Z start=Enter select=RShift": the keys that
// drive each console button through `map` with `swap` applied, several for one button joined by
// '/'; none when they are the default ones (no --remap or --swap-ab changed them).
std::optional<std::string> bound_keys_line(const KeyMap& map, SwapAb swap);

} // namespace marvex
