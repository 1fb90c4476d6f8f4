/*
 * Feeds text values to the command line's parsers and compares the outcome with tables of expected
 * results. In the three table tests a row's optional value chooses the branch: when it is set, the
 * parse must succeed and its fields are compared; when it is empty, the parse must fail with
 * exactly the message in the row. The key-name test works differently: it builds a list of names,
 * looks each one up and counts the distinct keys. The tests share no state, so their order does
 * not matter.
 */
#include <set>
// The two structured value parsers of the command line.
#include "app/cli/options.hpp"
#include "app/cli/values.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace marvex {
namespace {

struct RemapCase {
    std::string text;
    std::optional<Remapping> expected; // none: an error is expected
    // Compared in full when expected is empty, so rewording a message in the parser means changing
    // the row too. Rows that succeed leave it "".
    std::string error;
};

TEST(ParseRemapping, AcceptsAndRejectsAsDocumented)
{
    // The text splits at the first colon, so "a:b:c" asks for key "b:c". Blanks around both halves
    // are dropped and case is ignored: " Start : Return " gives Start and Enter. Trimming covers
    // Unicode spaces too; the byte escapes are UTF-8 for U+00A0 and U+3000. Messages quote the
    // name trimmed but in the case it was typed, as with 'Fire'.
    const std::vector<RemapCase> cases = {
        {" Start : Return ", Remapping{PlaydiaButton::Start, HostKey::Enter}, ""},
        {"A:SPACE", Remapping{PlaydiaButton::A, HostKey::Space}, ""},
        {"select:rightshift", Remapping{PlaydiaButton::Select, HostKey::RightShift}, ""},
        {"down:F12", Remapping{PlaydiaButton::Down, HostKey::F12}, ""},
        {"up:0", Remapping{PlaydiaButton::Up, HostKey::Num0}, ""},
        {"b:enter", Remapping{PlaydiaButton::B, HostKey::Enter}, ""},
        {"\xC2\xA0left\xE3\x80\x80:pagedown", Remapping{PlaydiaButton::Left, HostKey::PageDown}, ""},
        {"a:b:c", std::nullopt, "unknown key 'b:c'"},
        {"a:", std::nullopt, "unknown key ''"},
        {"a", std::nullopt, "expected BUTTON:KEY, for example a:space"},
        {"select:escape", std::nullopt, "escape is reserved for exiting the emulator"},
        {"a: Esc ", std::nullopt, "escape is reserved for exiting the emulator"},
        {"fire:z", std::nullopt,
         "unknown Playdia button 'fire'; expected up, down, left, right, a, b, start, or select"},
        {" Fire :z", std::nullopt,
         "unknown Playdia button 'Fire'; expected up, down, left, right, a, b, start, or select"},
        {"a: NumPad1 ", std::nullopt, "unknown key 'NumPad1'"},
        {"a:f13", std::nullopt, "unknown key 'f13'"},
    };
    for (const RemapCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parse_remapping(c.text);
        if (c.expected) {
            // ASSERT leaves the test here, so the next line never dereferences a failed result. It
            // also means that the rows after a wrongly refused one are not run.
            ASSERT_TRUE(result.has_value()) << result.error().to_string();
            EXPECT_EQ(*result, *c.expected);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().to_string(), c.error);
        }
    }
}

TEST(ParseRemapping, EveryKeyNameOfTheTableIsKnown)
{
    std::vector<std::string> names;
    for (char c = '0'; c <= '9'; ++c)
        names.emplace_back(1, c);
    for (char c = 'a'; c <= 'z'; ++c)
        names.emplace_back(1, c);
    for (int f = 1; f <= 12; ++f)
        names.push_back(fmt::format("f{}", f));
    for (const char* n : {"up",        "down",       "left",     "right",     "space",   "enter",   "return",
                          "tab",       "backspace",  "delete",   "home",      "end",     "pageup",  "pagedown",
                          "leftshift", "rightshift", "leftctrl", "rightctrl", "leftalt", "rightalt"}) {
        names.emplace_back(n);
    }
    // A set merges names that give the same key. The list holds 10 digits, 26 letters, 12 function
    // keys and 20 words, 68 names in all, so 67 distinct keys are due. One more accidental alias
    // would lower the count and fail the test.
    std::set<HostKey> keys;
    for (const std::string& name : names) {
        const auto key = host_key_from_name(name);
        ASSERT_TRUE(key.has_value()) << name;
        keys.insert(*key);
    }
    EXPECT_EQ(keys.size(), names.size() - 1); // enter and return are the same key
    // The lookup does not know escape, yet the remapping parser answers it with a message of its
    // own instead of "unknown key".
    EXPECT_EQ(host_key_from_name("escape"), std::nullopt);
}

struct PressCase {
    std::string text;
    // Optional because 0 is a valid frame and so cannot mark a failing row.
    std::optional<std::uint32_t> frame;
    // Not looked at in rows that expect an error; A is a filler there.
    PlaydiaButton button = PlaydiaButton::A;
    std::string error;
};

TEST(ParsePressAt, AcceptsAndRejectsAsDocumented)
{
    const std::string frame_error = "frame must be a non-negative integer";
    const std::string button_error = "button must be up, down, left, right, a, b, or start";
    // Nothing is trimmed here, unlike in a remapping: " 1:a" and "10: a" both fail. A plus sign
    // and leading zeros are accepted, so "+7" and "007" both mean 7. 4294967295 is the largest
    // 32-bit value; one more must be refused, not wrapped to 0. "10:a:b" fails on the button,
    // which shows that the split is at the first colon.
    const std::vector<PressCase> cases = {
        {"120:A", 120, PlaydiaButton::A, ""},
        {"+7:up", 7, PlaydiaButton::Up, ""},
        {"0:start", 0, PlaydiaButton::Start, ""},
        {"4294967295:b", 4294967295u, PlaydiaButton::B, ""},
        {"007:Right", 7, PlaydiaButton::Right, ""},
        {" 1:a", std::nullopt, PlaydiaButton::A, frame_error},
        {"-1:a", std::nullopt, PlaydiaButton::A, frame_error},
        {":a", std::nullopt, PlaydiaButton::A, frame_error},
        {"+:a", std::nullopt, PlaydiaButton::A, frame_error},
        {"4294967296:a", std::nullopt, PlaydiaButton::A, frame_error},
        {"1x:a", std::nullopt, PlaydiaButton::A, frame_error},
        {"10:select", std::nullopt, PlaydiaButton::A, button_error},
        {"10: a", std::nullopt, PlaydiaButton::A, button_error},
        {"10:a:b", std::nullopt, PlaydiaButton::A, button_error},
        {"10", std::nullopt, PlaydiaButton::A, "expected FRAME:BUTTON"},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parse_press_at(c.text);
        if (c.frame) {
            ASSERT_TRUE(result.has_value()) << result.error().to_string();
            const PressAt& p = *result;
            EXPECT_EQ(p.frame, *c.frame);
            // Compares the whole set, so a further button held in the same press would fail too.
            EXPECT_EQ(p.buttons, ButtonSet::only(c.button));
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().to_string(), c.error);
        }
    }
}

// FRAME:PATH splits at the first colon, so a path may hold colons of its own (C:\\x on Windows).
TEST(ParseSaveState, AcceptsAndRejectsAsDocumented)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> frame;
        const char* path;
        std::string error;
    };
    const std::string frame_error = "frame must be a non-negative integer";
    // The path is kept as typed: "12: s" gives " s" with its blank, and "+7:C:\\states\\s" gives
    // frame 7 and the rest with its colon. An empty path and a missing colon have separate
    // messages.
    const std::vector<Case> cases = {
        {"300:a.state", 300, "a.state", ""},
        {"0:dir/s", 0, "dir/s", ""},
        {"+7:C:\\states\\s", 7, "C:\\states\\s", ""},
        {"4294967295:s", 4294967295u, "s", ""},
        {"12: s", 12, " s", ""},
        {"-1:s", std::nullopt, "", frame_error},
        {":s", std::nullopt, "", frame_error},
        {"4294967296:s", std::nullopt, "", frame_error},
        {"x:s", std::nullopt, "", frame_error},
        {"12:", std::nullopt, "", "path must not be empty"},
        {"12", std::nullopt, "", "expected FRAME:PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parse_save_state(c.text);
        if (c.frame) {
            ASSERT_TRUE(result.has_value()) << result.error().to_string();
            EXPECT_EQ(result->frame, *c.frame);
            EXPECT_EQ(result->path, std::filesystem::path(c.path));
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().to_string(), c.error);
        }
    }
}

} // namespace
} // namespace marvex
