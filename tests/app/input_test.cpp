/*
 * Follows a held host key on its way to a console button. build_key_map turns remappings into an
 * ordered list of bindings, and keyboard_buttons looks those bindings up in a KeyState and gives
 * the set of pressed buttons. The A/B swap is no part of the map: bound_keys_line and
 * keyboard_buttons both take it beside the map and apply it themselves. Apart from that path, the
 * tests check the text label of host keys and their SDL scancodes, neither of which needs a window
 * or a real key press.
 */
#include "app/input/key_map.hpp"
#include "app/sdl/scancodes.hpp"
#include "tests/support/button_sets.hpp"

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace marvex {
namespace {

using B = PlaydiaButton;
using K = HostKey;

// A keyboard whose held keys are fixed at construction, so a case can state its input as a plain
// set; a key outside the set reads as up.
class HeldKeys final : public KeyState {
public:
    explicit HeldKeys(std::set<HostKey> keys) : m_keys(std::move(keys)) {}
    bool is_key_down(HostKey key) const override { return m_keys.contains(key); }

private:
    std::set<HostKey> m_keys;
};

TEST(KeyMap, DefaultBindingsInButtonOrder)
{
    const KeyMap expected{{B::Up, K::Up}, {B::Down, K::Down}, {B::Left, K::Left},   {B::Right, K::Right},
                          {B::A, K::Z},   {B::B, K::X},       {B::Start, K::Enter}, {B::Select, K::RightShift}};
    EXPECT_EQ(build_key_map({}), expected);
}

// The vector parameter lets the case tables below write remappings as nested braces inside an
// initializer.
KeyMap map_of(const std::vector<Remapping>& remaps)
{
    return build_key_map(remaps);
}

// The start-up line of the keys that --remap and --swap-ab bound, in the naming of the fixed
// "Window ..." line; none while the bindings are the default ones.
TEST(KeyMap, BoundKeysLineNamesTheKeysOfEveryButton)
{
    struct Case {
        const char* name;
        KeyMap map;
        SwapAb swap;
        std::optional<std::string> line;
    };
    // A remapping replaces the button's earlier key, so two keys for one button cannot come from
    // the remapping list. The second binding is appended by hand, and the line then joins both
    // keys in map order: "a=Z/Space".
    KeyMap two_keys = build_key_map({});
    two_keys.push_back({B::A, K::Space});
    // The line depends on what each button ends up with, not on whether options were given. In
    // "swapped back", a is bound to X and b to Z; the swap then makes X press b and Z press a,
    // which is the default again, so no line is expected. The same case shows that the order of
    // the bindings does not count, since remapped ones sit at the end of the map.
    const Case cases[] = {
        {"default", build_key_map({}), SwapAb::Off, std::nullopt},
        {"remapped to the default key", map_of({{B::A, K::Z}}), SwapAb::Off, std::nullopt},
        {"swapped", build_key_map({}), SwapAb::On,
         "keys: up=Up down=Down left=Left right=Right a=X b=Z start=Enter select=RShift"},
        {"remapped", map_of({{B::A, K::Space}, {B::Start, K::F5}, {B::Select, K::LeftCtrl}}), SwapAb::Off,
         "keys: up=Up down=Down left=Left right=Right a=Space b=X start=F5 select=LCtrl"},
        {"remapped and swapped", map_of({{B::A, K::Space}, {B::Up, K::Num8}}), SwapAb::On,
         "keys: up=8 down=Down left=Left right=Right a=X b=Space start=Enter select=RShift"},
        {"swapped back", map_of({{B::A, K::X}, {B::B, K::Z}}), SwapAb::On, std::nullopt},
        {"one key for two buttons", map_of({{B::Start, K::PageDown}, {B::Select, K::PageDown}}), SwapAb::Off,
         "keys: up=Up down=Down left=Left right=Right a=Z b=X start=PageDown select=PageDown"},
        {"two keys for one button", two_keys, SwapAb::Off,
         "keys: up=Up down=Down left=Left right=Right a=Z/Space b=X start=Enter select=RShift"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bound_keys_line(c.map, c.swap), c.line) << c.name;
    }
}

TEST(KeyMap, EveryKeyHasALabel)
{
    // The digits, letters and function keys are checked at both ends of their runs. Labels are the
    // program's own and can differ from SDL's names: Enter and Esc here are "Return" and "Escape"
    // in the scancode table further down.
    const std::pair<HostKey, std::string_view> labels[] = {{K::Num0, "0"},
                                                           {K::Num9, "9"},
                                                           {K::A, "A"},
                                                           {K::Z, "Z"},
                                                           {K::F1, "F1"},
                                                           {K::F12, "F12"},
                                                           {K::Up, "Up"},
                                                           {K::Right, "Right"},
                                                           {K::Space, "Space"},
                                                           {K::Enter, "Enter"},
                                                           {K::Tab, "Tab"},
                                                           {K::PageDown, "PageDown"},
                                                           {K::LeftShift, "LShift"},
                                                           {K::RightShift, "RShift"},
                                                           {K::LeftCtrl, "LCtrl"},
                                                           {K::RightAlt, "RAlt"},
                                                           {K::Escape, "Esc"},
                                                           {K::Pause, "Pause"}};
    for (const auto& [key, label] : labels) {
        EXPECT_EQ(host_key_label(key), label);
    }
}

// One keyboard situation: `held` lists host keys, while `expected` lists console buttons as they
// are after the swap.
struct KeyboardCase {
    const char* name;
    std::vector<Remapping> remaps;
    SwapAb swap;
    std::set<HostKey> held;
    ButtonSet expected;
};

class KeyboardButtons : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(KeyboardButtons, HeldKeysGiveButtons)
{
    const KeyboardCase& c = GetParam();
    const KeyMap map = build_key_map(c.remaps);
    EXPECT_EQ(keyboard_buttons(map, HeldKeys(c.held), c.swap), c.expected);
    // This holds for the map before the swap. Two remappings of A still leave one binding for it,
    // and a key shared by two buttons gives one binding to each.
    for (PlaydiaButton b : {B::Up, B::Down, B::Left, B::Right, B::A, B::B, B::Start, B::Select}) {
        EXPECT_EQ(std::count_if(map.begin(), map.end(), [&](const KeyBinding& k) { return k.button == b; }), 1)
            << "every button keeps exactly one key";
    }
}

// Cases named "unbinds", "unbound" or "freed" hold the replaced key and expect no button at all.
// With Start moved to Z, Z keeps its default A as well, so one key gives both buttons. In the last
// case F5 replaces X as the key of b, and the swap then turns that b into A.
const KeyboardCase kKeyboardCases[] = {
    {"nothing_held", {}, SwapAb::Off, {}, {}},
    {"arrows_and_start", {}, SwapAb::Off, {K::Up, K::Left, K::Enter}, test::button_set({B::Up, B::Left, B::Start})},
    {"z_is_a_x_is_b", {}, SwapAb::Off, {K::Z, K::X}, test::button_set({B::A, B::B})},
    {"right_shift_is_select", {}, SwapAb::Off, {K::RightShift, K::LeftShift}, test::button_set({B::Select})},
    {"swap_z_gives_b", {}, SwapAb::On, {K::Z}, test::button_set({B::B})},
    {"swap_x_gives_a", {}, SwapAb::On, {K::X}, test::button_set({B::A})},
    {"remap_a_space_unbinds_z", {{B::A, K::Space}}, SwapAb::Off, {K::Z}, {}},
    {"remap_a_space_space_drives_a", {{B::A, K::Space}}, SwapAb::Off, {K::Space}, test::button_set({B::A})},
    {"later_remap_wins_q", {{B::A, K::Space}, {B::A, K::Q}}, SwapAb::Off, {K::Q}, test::button_set({B::A})},
    {"later_remap_wins_space_unbound", {{B::A, K::Space}, {B::A, K::Q}}, SwapAb::Off, {K::Space}, {}},
    {"key_drives_two_buttons", {{B::Start, K::Z}}, SwapAb::Off, {K::Z}, test::button_set({B::A, B::Start})},
    {"enter_freed_by_start_remap", {{B::Start, K::Z}}, SwapAb::Off, {K::Enter}, {}},
    {"remap_then_swap", {{B::B, K::F5}}, SwapAb::On, {K::F5}, test::button_set({B::A})},
};

// The case name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores and wants no duplicates; hence no spaces in the names above.
INSTANTIATE_TEST_SUITE_P(Remaps, KeyboardButtons, ::testing::ValuesIn(kKeyboardCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(KeyMap, RemapAppendsAfterTheRemainingDefaults)
{
    // Up is the first default. Remapping it removes that entry and adds the new one at the end, so
    // the size stays 8 and Down moves to the front.
    const KeyMap map = build_key_map(std::vector<Remapping>{{B::Up, K::W}});
    ASSERT_EQ(map.size(), 8u);
    EXPECT_EQ(map.front(), (KeyBinding{B::Down, K::Down}));
    EXPECT_EQ(map.back(), (KeyBinding{B::Up, K::W}));
}

// Each host key against SDL's own name of the scancode it should produce.
TEST(HostKeys, MapToTheSdlScancodeOfTheSameKey)
{
    std::vector<std::pair<HostKey, std::string>> table;
    const char* digits = "0123456789";
    // The three loops count up from the first key of a run, so they rely on the digits, the
    // letters and F1 to F12 each having consecutive enum values in this order.
    for (int i = 0; i < 10; ++i) {
        table.emplace_back(static_cast<HostKey>(static_cast<int>(K::Num0) + i), std::string(1, digits[i]));
    }
    for (int i = 0; i < 26; ++i) {
        table.emplace_back(static_cast<HostKey>(static_cast<int>(K::A) + i), std::string(1, char('A' + i)));
    }
    for (int i = 0; i < 12; ++i) {
        table.emplace_back(static_cast<HostKey>(static_cast<int>(K::F1) + i), fmt::format("F{}", i + 1));
    }
    const std::pair<HostKey, std::string> named[] = {
        {K::Up, "Up"},
        {K::Down, "Down"},
        {K::Left, "Left"},
        {K::Right, "Right"},
        {K::Space, "Space"},
        {K::Enter, "Return"},
        {K::Tab, "Tab"},
        {K::Backspace, "Backspace"},
        {K::Delete, "Delete"},
        {K::Home, "Home"},
        {K::End, "End"},
        {K::PageUp, "PageUp"},
        {K::PageDown, "PageDown"},
        {K::LeftShift, "Left Shift"},
        {K::RightShift, "Right Shift"},
        {K::LeftCtrl, "Left Ctrl"},
        {K::RightCtrl, "Right Ctrl"},
        {K::LeftAlt, "Left Alt"},
        {K::RightAlt, "Right Alt"},
        {K::Escape, "Escape"},
    };
    table.insert(table.end(), std::begin(named), std::end(named));
    // The table has 10 + 26 + 12 + 20 = 68 rows, so Escape must have the value 67. A change to the
    // enum that moves Escape stops the test here until the table follows.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(K::Escape) + 1) << "every HostKey is in the table";

    std::set<int> seen;
    for (const auto& [key, name] : table) {
        const SDL_Scancode expected = SDL_GetScancodeFromName(name.c_str());
        // SDL returns the unknown scancode for a name it does not have, so a misspelt row fails
        // here and not as a wrong mapping.
        ASSERT_NE(expected, SDL_SCANCODE_UNKNOWN) << name;
        EXPECT_EQ(sdl_scancode(key), expected) << name;
        seen.insert(sdl_scancode(key));
    }
    EXPECT_EQ(seen.size(), table.size()) << "no two host keys share a scancode";
}

} // namespace
} // namespace marvex
