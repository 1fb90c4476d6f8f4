/*
 * Builds the key map from the defaults and the remappings, and turns held keys into console
 * buttons through it. The a/b swap is never stored in the map: keyboard_buttons() applies it to
 * the finished set, and bound_keys_line() looks up the opposite button instead, so both have to be
 * given the same map and swap to agree.
 */
#include "app/input/key_map.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace marvex {

KeyMap default_key_map()
{
    return {
        {PlaydiaButton::Up, HostKey::Up},       {PlaydiaButton::Down, HostKey::Down},
        {PlaydiaButton::Left, HostKey::Left},   {PlaydiaButton::Right, HostKey::Right},
        {PlaydiaButton::A, HostKey::Z},         {PlaydiaButton::B, HostKey::X},
        {PlaydiaButton::Start, HostKey::Enter}, {PlaydiaButton::Select, HostKey::RightShift},
    };
}

KeyMap build_key_map(std::span<const Remapping> remappings)
{
    KeyMap map = default_key_map();
    // Order matters: with A to Space and then A to Q, the second round removes the Space pair and
    // A ends on Q.
    for (const Remapping& r : remappings) {
        std::erase_if(map, [&](const KeyBinding& b) { return b.button == r.button; });
        map.push_back({r.button, r.key});
    }
    return map;
}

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
        if (keys.is_key_down(b.key)) {
            set[b.button] = true;
        }
    }
    // The swap comes after the loop, once both buttons have their final values; inside it, each
    // further pair would exchange them again.
    return apply_swap(set, swap);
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
        // Both sides are label text, so a remapping to the key the button already had does not
        // count as a change. The loop still goes through all buttons, as one difference prints the
        // whole line.
        changed = changed || keys != keys_of(defaults, button);
        pairs.push_back(fmt::format("{}={}", button_name(button), keys));
    }
    if (!changed) {
        return std::nullopt;
    }
    return fmt::format("keys: {}", fmt::join(pairs, " "));
}

} // namespace marvex
