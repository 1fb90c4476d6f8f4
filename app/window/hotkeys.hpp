#pragma once
// The window's hotkeys: which key does what, which of them a `--remap` turns off, and reading
// them once per loop pass as presses (since the previous read) and the held fast-forward.
#include "app/cli/options.hpp"
#include "app/input/key_map.hpp"
#include "app/input/pad_mapping.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

enum class HotkeyAction : std::uint8_t {
    Pause,        // pause / resume
    FrameAdvance, // while paused: one host frame
    FastForward,  // held
    QuickSave,
    QuickLoad,
    PreviousSlot,
    NextSlot,
    Fullscreen,
    Screenshot,
};

// "pause", "frame advance", "fast-forward", "quick save", ...
std::string_view action_name(HotkeyAction action);

struct HotkeyBinding {
    HostKey key = HostKey::P;
    bool with_alt = false; // the key counts only while either Alt key is held
    HotkeyAction action = HotkeyAction::Pause;
    std::string_view label; // the key as the user reads it: "P", "Alt+Enter"
};

// P and Pause, N, Tab, F5, F9, F6, F7, F11 and Alt+Enter, F12.
std::span<const HotkeyBinding> default_hotkeys();

// The default hotkeys whose key a `--remap` binds to a console button: that key drives only the
// button for the whole run.
std::vector<HotkeyBinding> hotkeys_off(std::span<const Remapping> remappings);

// "hotkeys off (their keys drive console buttons through --remap): P (pause), F5 (quick save)",
// or none when every hotkey is on.
std::optional<std::string> hotkeys_off_line(std::span<const Remapping> remappings);

// What one read found.
struct HotkeyInput {
    std::vector<HotkeyAction> pressed; // one per press since the previous read, in the order pressed
    bool fast_forward = false;         // Tab or the right trigger held now
};

class HotkeyReader {
public:
    explicit HotkeyReader(std::span<const Remapping> remappings);

    // `presses` are the key presses since the previous read in order (a key once per press), `keys`
    // what is held now.
    HotkeyInput read(std::span<const HostKey> presses, const KeyState& keys, const PadHotkeys& pad);
    // Whether the console must not see `key` now: Enter while Alt is held belongs to Alt+Enter.
    bool hides_from_console(HostKey key, const KeyState& keys) const;

private:
    std::vector<HotkeyBinding> m_on;
    PadHotkeys m_pad_was;
};

// The keyboard as the console buttons see it: the keys that a hotkey holds right now left out.
class ConsoleKeys final : public KeyState {
public:
    ConsoleKeys(const KeyState& keys, const HotkeyReader& hotkeys) : m_keys(keys), m_hotkeys(hotkeys) {}
    bool is_key_down(HostKey key) const override
    {
        return m_keys.is_key_down(key) && !m_hotkeys.hides_from_console(key, m_keys);
    }

private:
    const KeyState& m_keys;
    const HotkeyReader& m_hotkeys;
};

} // namespace marvex
