#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace marvex {

// The console's eight buttons, in their fixed numbering.
enum class PlaydiaButton : std::uint8_t {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    A = 4,
    B = 5,
    Start = 6,
    Select = 7,
};

inline constexpr std::size_t kButtonCount = 8;

// Command-line names: "up", "down", "left", "right", "a", "b", "start", "select".
std::string_view button_name(PlaydiaButton button);

// Eight booleans in PlaydiaButton order.
struct ButtonSet {
    std::array<bool, kButtonCount> held{};

    bool operator[](PlaydiaButton b) const { return held[static_cast<std::size_t>(b)]; }
    bool& operator[](PlaydiaButton b) { return held[static_cast<std::size_t>(b)]; }
    bool any() const
    {
        for (bool h : held) {
            if (h) {
                return true;
            }
        }
        return false;
    }
    ButtonSet& operator|=(const ButtonSet& other)
    {
        for (std::size_t i = 0; i < kButtonCount; ++i) {
            held[i] = held[i] || other.held[i];
        }
        return *this;
    }
    bool operator==(const ButtonSet&) const = default;

    static ButtonSet only(PlaydiaButton b)
    {
        ButtonSet set;
        set[b] = true;
        return set;
    }
};

} // namespace marvex
