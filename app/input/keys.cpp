/*
 * Holds the two text forms of a keyboard key: the lower-case names that are looked up to find a
 * key, and the short labels that show one. They are separate sets and do not convert into each
 * other: LeftShift is found as "leftshift" but shown as "LShift".
 */
#include "app/input/keys.hpp"

#include <array>

namespace marvex {
namespace {

// One accepted spelling of a key. A key may have several entries, as Enter has with "enter" and
// "return", or none, as Escape and Pause.
struct KeyName {
    std::string_view name;
    HostKey key;
};

// Every key name that `--remap` accepts (after trimming and lower-casing).
constexpr std::array<KeyName, 68> kKeyNames{{
    {"0", HostKey::Num0},
    {"1", HostKey::Num1},
    {"2", HostKey::Num2},
    {"3", HostKey::Num3},
    {"4", HostKey::Num4},
    {"5", HostKey::Num5},
    {"6", HostKey::Num6},
    {"7", HostKey::Num7},
    {"8", HostKey::Num8},
    {"9", HostKey::Num9},
    {"a", HostKey::A},
    {"b", HostKey::B},
    {"c", HostKey::C},
    {"d", HostKey::D},
    {"e", HostKey::E},
    {"f", HostKey::F},
    {"g", HostKey::G},
    {"h", HostKey::H},
    {"i", HostKey::I},
    {"j", HostKey::J},
    {"k", HostKey::K},
    {"l", HostKey::L},
    {"m", HostKey::M},
    {"n", HostKey::N},
    {"o", HostKey::O},
    {"p", HostKey::P},
    {"q", HostKey::Q},
    {"r", HostKey::R},
    {"s", HostKey::S},
    {"t", HostKey::T},
    {"u", HostKey::U},
    {"v", HostKey::V},
    {"w", HostKey::W},
    {"x", HostKey::X},
    {"y", HostKey::Y},
    {"z", HostKey::Z},
    {"f1", HostKey::F1},
    {"f2", HostKey::F2},
    {"f3", HostKey::F3},
    {"f4", HostKey::F4},
    {"f5", HostKey::F5},
    {"f6", HostKey::F6},
    {"f7", HostKey::F7},
    {"f8", HostKey::F8},
    {"f9", HostKey::F9},
    {"f10", HostKey::F10},
    {"f11", HostKey::F11},
    {"f12", HostKey::F12},
    {"up", HostKey::Up},
    {"down", HostKey::Down},
    {"left", HostKey::Left},
    {"right", HostKey::Right},
    {"space", HostKey::Space},
    {"enter", HostKey::Enter},
    {"return", HostKey::Enter},
    {"tab", HostKey::Tab},
    {"backspace", HostKey::Backspace},
    {"delete", HostKey::Delete},
    {"home", HostKey::Home},
    {"end", HostKey::End},
    {"pageup", HostKey::PageUp},
    {"pagedown", HostKey::PageDown},
    {"leftshift", HostKey::LeftShift},
    {"rightshift", HostKey::RightShift},
    {"leftctrl", HostKey::LeftCtrl},
    {"rightctrl", HostKey::RightCtrl},
    {"leftalt", HostKey::LeftAlt},
    {"rightalt", HostKey::RightAlt},
}};

} // namespace

// The match is exact, so the caller has to trim and lower-case first: "f1" is found, "F1" is not.
// An unknown or empty name gives none, and so do "escape" and "pause", which keeps those two keys
// from being chosen by name.
std::optional<HostKey> host_key_from_name(std::string_view name)
{
    for (const KeyName& k : kKeyNames) {
        if (k.name == name) {
            return k.key;
        }
    }
    return std::nullopt;
}

// Indexes the table by the key's numeric value without a range check, so `key` has to be a real
// HostKey no higher than Pause. The view points at a string literal and stays valid for the whole
// run.
std::string_view host_key_label(HostKey key)
{
    // The size comes from Pause, the last key. A key added before it shifts the later ones, so its
    // label has to go in at the same position.
    static constexpr std::array<std::string_view, static_cast<std::size_t>(HostKey::Pause) + 1> kLabels{
        "0",        "1",      "2",      "3",     "4",     "5",         "6",      "7",    "8",     "9",
        "A",        "B",      "C",      "D",     "E",     "F",         "G",      "H",    "I",     "J",
        "K",        "L",      "M",      "N",     "O",     "P",         "Q",      "R",    "S",     "T",
        "U",        "V",      "W",      "X",     "Y",     "Z",         "F1",     "F2",   "F3",    "F4",
        "F5",       "F6",     "F7",     "F8",    "F9",    "F10",       "F11",    "F12",  "Up",    "Down",
        "Left",     "Right",  "Space",  "Enter", "Tab",   "Backspace", "Delete", "Home", "End",   "PageUp",
        "PageDown", "LShift", "RShift", "LCtrl", "RCtrl", "LAlt",      "RAlt",   "Esc",  "Pause",
    };
    // A missing label leaves the last element empty and stops the build here; labels in the wrong
    // order before it go unnoticed.
    static_assert(kLabels.back() == "Pause", "one label for every key, in HostKey order");
    return kLabels[static_cast<std::size_t>(key)];
}

} // namespace marvex
