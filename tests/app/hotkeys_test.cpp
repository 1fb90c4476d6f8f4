// The hotkey units: reading presses and the held fast-forward, the keys `--remap` takes over, the
// folder and file names of quick saves and screenshots, and the message font.
#include "app/sdl/pref_path.hpp"
#include "app/window/bitmap_font.hpp"
#include "app/window/hotkeys.hpp"
#include "app/window/slot_names.hpp"
#include "tests/app/window_test_support.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <set>

namespace marvex {
namespace {

// Stands in for the keyboard: a test writes the held keys straight into the set, apart from the
// list of presses it passes to the reader.
class HeldKeys final : public KeyState {
public:
    bool is_key_down(HostKey key) const override { return held.contains(key); }
    std::set<HostKey> held;
};

using A = HotkeyAction;

// One reader goes through the rows in order, so a row can depend on the one before it. Keyboard
// presses arrive as a list, but the pad gives only its present state, so the reader has to
// remember the last pad state to tell a new press from a held button.
TEST(HotkeyReader, PressesActAndTabHolds)
{
    HotkeyReader reader({});
    HeldKeys keys;
    struct Read {
        // Key presses since the previous read, in order; held below is the state at the moment of
        // the read, so a key can be in one and not in the other.
        std::vector<HostKey> presses;
        std::set<HostKey> held;
        PadHotkeys pad;
        std::vector<A> pressed;
        bool fast;
    };
    PadHotkeys trigger;
    // The trigger must be beyond one half: 0.51 turns fast-forward on and 0.5 does not.
    trigger.right_trigger = 0.51;
    PadHotkeys trigger_half;
    trigger_half.right_trigger = 0.5;
    PadHotkeys all;
    all.guide = all.left_shoulder = all.right_shoulder = true;
    // The two rows with the guide and both shoulders down belong together: the first gives three
    // actions, the second none because nothing was let go between them. Enter alone does nothing,
    // but with either Alt it is Fullscreen, judged by the keys held at the read.
    const std::vector<Read> reads{
        {{HostKey::P}, {HostKey::P}, {}, {A::Pause}, false},
        {{}, {HostKey::P}, {}, {}, false},              // still held: no new press
        {{HostKey::P}, {}, {}, {A::Pause}, false},      // tapped and let go before the read
        {{HostKey::Z, HostKey::Up}, {}, {}, {}, false}, // console keys only
        // In the order pressed, each press once: F7 F5 F7 saves to the slot after the next.
        {{HostKey::F12, HostKey::F5, HostKey::F9}, {}, {}, {A::Screenshot, A::QuickSave, A::QuickLoad}, false},
        {{HostKey::F7, HostKey::F5, HostKey::F7}, {}, {}, {A::NextSlot, A::QuickSave, A::NextSlot}, false},
        {std::vector<HostKey>(6, HostKey::F6), {}, {}, std::vector<A>(6, A::PreviousSlot), false},
        {{HostKey::Tab, HostKey::Tab}, {HostKey::Tab}, {}, {}, true}, // held, however often pressed
        {{}, {HostKey::Tab}, {}, {}, true},
        {{HostKey::N}, {HostKey::Tab, HostKey::N}, {}, {A::FrameAdvance}, true},
        {{HostKey::Tab}, {}, {}, {}, false}, // fast-forward only while held
        {{}, {}, trigger_half, {}, false},
        {{}, {}, trigger, {}, true},
        {{}, {}, all, {A::Pause, A::QuickSave, A::QuickLoad}, false},
        {{}, {}, all, {}, false},
        {{HostKey::Enter}, {HostKey::Enter}, {}, {}, false},
        {{HostKey::Enter}, {HostKey::Enter, HostKey::RightAlt}, {}, {A::Fullscreen}, false},
        {{HostKey::F6, HostKey::F7, HostKey::F11}, {}, {}, {A::PreviousSlot, A::NextSlot, A::Fullscreen}, false},
    };
    for (std::size_t i = 0; i < reads.size(); ++i) {
        // Failures name the row by its index, counted from 0.
        SCOPED_TRACE(i);
        keys.held = reads[i].held;
        const HotkeyInput input = reader.read(reads[i].presses, keys, reads[i].pad);
        EXPECT_EQ(input.pressed, reads[i].pressed);
        EXPECT_EQ(input.fast_forward, reads[i].fast);
    }
}

TEST(HotkeyReader, EnterWithAltBelongsToFullscreenNotToTheConsole)
{
    HotkeyReader reader({});
    HeldKeys keys;
    keys.held = {HostKey::Enter};
    EXPECT_FALSE(reader.hides_from_console(HostKey::Enter, keys));
    keys.held = {HostKey::Enter, HostKey::LeftAlt};
    EXPECT_TRUE(reader.hides_from_console(HostKey::Enter, keys));
    // The combination hides Enter alone; other keys still reach the console while it is held.
    EXPECT_FALSE(reader.hides_from_console(HostKey::Z, keys));
    // The view combines both sources: the keyboard says Enter is down, the reader hides it, and
    // Alt passes through unchanged.
    const ConsoleKeys console(keys, reader);
    EXPECT_FALSE(console.is_key_down(HostKey::Enter));
    EXPECT_TRUE(console.is_key_down(HostKey::LeftAlt));
}

TEST(HotkeyReader, KeysThatRemapBindsAreOff)
{
    // P, Enter and Tab each have a hotkey use, so binding them to console buttons must switch off
    // three hotkeys.
    const std::vector<Remapping> remaps{
        {PlaydiaButton::A, HostKey::P}, {PlaydiaButton::Start, HostKey::Enter}, {PlaydiaButton::B, HostKey::Tab}};
    HotkeyReader reader(remaps);
    HeldKeys keys;
    // Alt is held so that Enter would mean Fullscreen if it were not remapped.
    keys.held = {HostKey::P, HostKey::Tab, HostKey::Enter, HostKey::LeftAlt};
    const std::vector<HostKey> presses{HostKey::P, HostKey::Tab, HostKey::Enter};
    const HotkeyInput input = reader.read(presses, keys, {});
    EXPECT_TRUE(input.pressed.empty());
    EXPECT_FALSE(input.fast_forward);
    EXPECT_FALSE(reader.hides_from_console(HostKey::Enter, keys)) << "Enter drives start only";
    keys.held = {HostKey::Pause};
    const std::vector<HostKey> pause{HostKey::Pause};
    EXPECT_EQ(reader.read(pause, keys, {}).pressed, std::vector<A>{A::Pause}) << "the Pause key still pauses";
    // The line has an order of its own: Tab comes before Alt+Enter although the remappings list
    // Enter first.
    EXPECT_EQ(hotkeys_off_line(remaps),
              "hotkeys off (their keys drive console buttons through --remap): P (pause), Tab (fast-forward), "
              "Alt+Enter (fullscreen)");
    // Space has no hotkey, so there is nothing to report.
    EXPECT_EQ(hotkeys_off_line(std::vector<Remapping>{{PlaydiaButton::A, HostKey::Space}}), std::nullopt);
}

TEST(HotkeyFiles, DiscFolderIsTheStemAndTheIdentity)
{
    // The two identities differ by one in the last field, enough to require another folder.
    const DiscIdentity one{1, 1000, 0x12345678};
    const DiscIdentity other{1, 1000, 0x12345679};
    const std::string a = disc_state_folder("/discs/Game One.cue", one).string();
    EXPECT_EQ(a.substr(0, 9), "Game One-");
    // The 9 characters of "Game One-" and 8 lowercase hex digits; the length also shows that no
    // parent folder is included.
    EXPECT_EQ(a.size(), 9u + 8u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 9), std::string::npos) << a;
    // Neither the disc's folder nor its extension may affect the name, or moving or zipping a disc
    // would lose its slots.
    EXPECT_EQ(disc_state_folder("elsewhere/Game One.zip", one).string(), a) << "same disc, same slots";
    EXPECT_NE(disc_state_folder("/discs/Game One.cue", other).string(), a) << "same name, other disc";
    EXPECT_EQ(slot_file_name(0), "slot0.state");
    EXPECT_EQ(slot_file_name(9), "slot9.state");
}

#if defined(__linux__)
// XDG_DATA_HOME names the folder above marvex's data folder; set but empty it counts as unset, so
// the folder is ~/.local/share/marvex/, never /marvex/.
TEST(HotkeyFiles, UserDataFolderTakesAnEmptyXdgDataHomeAsUnset)
{
    const test::TempDir dir;
    const test::ScopedEnv home("HOME", (dir / "home").string());
    // The closing "" gives each expected path a trailing separator, which path comparison takes
    // into account, so the returned folder must end in one as well.
    const std::pair<std::string, std::filesystem::path> cases[] = {
        {(dir / "data").string(), dir / "data" / "marvex" / ""},
        {"", dir / "home" / ".local" / "share" / "marvex" / ""},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + value);
        const test::ScopedEnv data_home("XDG_DATA_HOME", value);
        const auto folder = user_data_folder();
        ASSERT_TRUE(folder.has_value()) << folder.error();
        EXPECT_EQ(*folder, expected);
        // Nothing in the test makes these folders, so the call itself must have created them,
        // missing parents included.
        EXPECT_TRUE(std::filesystem::is_directory(expected));
    }
}
#endif

TEST(HotkeyFiles, ScreenshotNamesCountUpWithinTheSameSecond)
{
    std::tm taken{};
    // std::tm counts years from 1900 and months from 0, so month 11 is the 12 in the file names.
    taken.tm_year = 2026 - 1900;
    taken.tm_mon = 11;
    taken.tm_mday = 14;
    taken.tm_hour = 3;
    taken.tm_min = 4;
    taken.tm_sec = 5;
    std::set<std::filesystem::path> taken_names;
    // The set plays the part of the file system, so no screenshot has to be written.
    const auto exists = [&](const std::filesystem::path& p) { return taken_names.contains(p); };
    const std::filesystem::path dir = "shots";
    for (const char* expected :
         {"disc-20261214-030405.png", "disc-20261214-030405-2.png", "disc-20261214-030405-3.png"}) {
        const std::filesystem::path path = screenshot_path(dir, "/x/disc.cue", taken, exists);
        EXPECT_EQ(path, dir / expected);
        // Marks the name as used, which forces the next round on to another suffix; the first
        // repeat gets -2.
        taken_names.insert(path);
    }
}

TEST(BitmapFont, EveryPrintableCharacterHasAGlyph)
{
    // Covers '!' to '~'. The loop ends at 0x7F, the largest value of a signed char, so the counter
    // cannot overflow.
    for (char c = 0x21; c < 0x7F; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(text_rects(std::string(1, c), 0, 0).empty());
    }
    EXPECT_TRUE(text_rects(" ", 0, 0).empty());
    EXPECT_EQ(glyph('\n'), glyph('?'));
    // Where char is signed, this one is negative, so it must not be used as a table index
    // unconverted.
    EXPECT_EQ(glyph('\xE9'), glyph('?'));
}

TEST(BitmapFont, RectanglesFollowTheGlyphRows)
{
    // 'T': a full top row, then the middle column six times; the second glyph starts 6 columns on.
    const std::vector<PixelRect> t = text_rects("-T", 10, 20);
    // Neighbouring pixels of a row form one rectangle: one for the '-', and one for each of the
    // seven rows of the 'T'.
    ASSERT_EQ(t.size(), 1u + 7u);
    EXPECT_EQ(t[0], (PixelRect{10, 23, 5, 1})); // '-' is its middle row
    EXPECT_EQ(t[1], (PixelRect{16, 20, 5, 1}));
    for (int row = 1; row < 7; ++row) {
        // The middle of the five columns: the glyph starts at 10 + 6 = 16, and two columns on is
        // 18.
        EXPECT_EQ(t[static_cast<std::size_t>(1 + row)], (PixelRect{18, 20 + row, 1, 1}));
    }
    EXPECT_EQ(text_width(""), 0);
    // Six columns per character without the gap after the last: 36 - 1 = 35. Empty text is 0, not
    // -1.
    EXPECT_EQ(text_width("Paused"), 6 * 6 - 1);
}

} // namespace
} // namespace marvex
