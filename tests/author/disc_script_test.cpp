// Disc scripts: what they accept, and the file and position named for what they refuse.
#include "author/image/image_io.hpp"
#include "author/script/disc_script.hpp"
#include "core/common/path_names.hpp"
#include "tests/author/synthetic_images.hpp"
#include "tests/support/shown_paths.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

using namespace author;
namespace fs = std::filesystem;

// Checks the disc script parser from both sides: scripts it accepts are compared item by item with
// the parsed result, and scripts it refuses are compared with the exact error text. The fixture
// first fills a temporary folder with small pictures, a text file and a stub sound file, and its
// parse helper then resolves the names in each script against that folder. Refusals and warnings
// are written as tables of script and expected text, run through one loop each. Only the
// missing-file test goes through load_disc_script; the others hand the script text over directly.
class DiscScriptTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture. A failed ASSERT here makes GoogleTest skip the test
    // body, so no test runs on a half-filled folder.
    void SetUp() override
    {
        // One plain picture serves for all files, because the tests look at file names, rates and
        // settings and not at pixels.
        const RgbImage grey = solid_image(128, 128, 128);
        std::filesystem::create_directories(m_dir / "frames");
        // b.png is written before a.png, so that the name order expected later cannot come from
        // the order of creation.
        ASSERT_TRUE(write_png(m_dir / "frames" / "b.png", grey).has_value());
        ASSERT_TRUE(write_png(m_dir / "frames" / "a.png", grey).has_value());
        write_file(m_dir / "frames" / "notes.txt", std::string_view("not a picture"));
        ASSERT_TRUE(write_png(m_dir / "still.png", grey).has_value());
        // Four bytes are no playable sound. A script naming this file still parses, which shows
        // that parsing does not need the sound to be decodable.
        write_file(m_dir / "tune.wav", std::string_view("RIFF"));
    }

    // The name disc.json is only the prefix for messages; the fixture writes no such file.
    // Relative names in the script are looked up in m_dir.
    Result<DiscScript, std::string> parse(const std::string& text)
    {
        return parse_disc_script(text, "disc.json", m_dir.path());
    }

    // GoogleTest builds a new fixture object for each test, so files that one test adds, such as
    // the mixed folder, are not part of another test's fixture.
    TempDir m_dir;
};

TEST_F(DiscScriptTest, ReadsEveryKindOfItem)
{
    // Labels count as items too, so the indices below follow the array as written: the label is
    // item 0, the picture folder item 1 and the final jump item 7.
    auto script = parse(R"({"sound": {"channels": "stereo", "rate": 18900}, "quality": 70, "items": [
        {"label": "top"},
        {"pictures": "frames", "rate": 15, "audio": "tune.wav"},
        {"still": "still.png", "seconds": 0.5},
        {"timeout": "top"},
        {"choice": {"left": "top", "b": "top"}},
        {"button_jump": {"start": "top", "up": "top"}},
        {"loop": "top"},
        {"jump": "top"}]})");
    ASSERT_TRUE(script.has_value()) << script.error();
    EXPECT_EQ(script->sound.channels, XaChannels::Stereo);
    EXPECT_EQ(script->sound.rate, XaRate::Hz18900);
    // Fatal on purpose: the lines below index up to item 7, which would be out of range in a
    // shorter list.
    ASSERT_EQ(script->items.size(), 8u);
    // std::get throws when the item holds another alternative, so each of these calls also checks
    // the kind of the item.
    const auto& seq = std::get<SequenceItem>(script->items[1]);
    ASSERT_EQ(seq.pictures.size(), 2u); // the folder's pictures in name order, other files left out
    EXPECT_EQ(seq.pictures[0].filename(), "a.png");
    EXPECT_EQ(seq.pictures[1].filename(), "b.png");
    EXPECT_EQ(seq.rate, 15.0);
    // The item sets no quality of its own; 70 comes down from the top of the script.
    EXPECT_EQ(seq.quality, 70);
    EXPECT_TRUE(seq.audio.has_value());
    // A still is held as the same type as a picture sequence, and its length becomes a rate: 1 /
    // 0.5 s = 2 pictures a second.
    EXPECT_EQ(std::get<SequenceItem>(script->items[2]).rate, 2.0); // one picture for 0.5 s
    const auto& choice = std::get<CommandItem>(script->items[4]);
    EXPECT_EQ(choice.code, CommandCode::Choice);
    // The slots follow the order start, up, down, left, right, a, b, numbered 0 to 6. A button the
    // script does not name leaves its slot empty, as start does here.
    EXPECT_FALSE(choice.labels[0].has_value());
    EXPECT_EQ(choice.labels[3], "top"); // left
    EXPECT_EQ(choice.labels[6], "top"); // b
    EXPECT_EQ(std::get<CommandItem>(script->items[3]).code, CommandCode::SetTimeout);
    EXPECT_EQ(std::get<CommandItem>(script->items[5]).code, CommandCode::ButtonJump);
    const auto& loop = std::get<CommandItem>(script->items[6]);
    EXPECT_EQ(loop.code, CommandCode::Jump); // the one plain backward jump: a press ends it
    EXPECT_EQ(loop.labels[0], "top");
    // Slot 5 is button a. It stays empty in a loop, while the jump below fills every slot.
    EXPECT_FALSE(loop.labels[5].has_value());
    // A jump goes to its label whatever button is held: every destination is the label.
    const auto& jump = std::get<CommandItem>(script->items[7]);
    EXPECT_EQ(jump.code, CommandCode::ButtonJump);
    // Item 5 has the same command code, so the code alone does not identify a jump; what marks it
    // is the same label in all the slots.
    for (const auto& label : jump.labels) {
        EXPECT_EQ(label, "top");
    }
}

// Syntax errors are placed by line and column, all others by a JSON pointer to the offending value
// or key.
TEST_F(DiscScriptTest, NamesTheFileAndThePositionOfEachProblem)
{
    // The text {dir}/ in an error stands for the temporary folder, whose path is known only at run
    // time.
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"{\"items\": [\n  {\"label\": \"x\"},,\n]}",
         "disc.json: line 2, column 18: syntax error while parsing value - unexpected ','; expected '[', '{', or a "
         "literal"},
        {R"([1, 2])", R"(disc.json: /: expected an object with an "items" array)"},
        {R"({"items": [{"label": "x", "jump": "x"}]})",
         "disc.json: /items/0: expected exactly one of label, pictures, still, jump, loop, timeout, choice, "
         "button_jump"},
        {R"({"items": [{"label": "x"}, {"jump": "nowhere"}]})", "disc.json: /items/1/jump: unknown label nowhere"},
        {R"({"items": [{"label": "x"}, {"label": "x"}]})", "disc.json: /items/1/label: label x is defined twice"},
        {R"({"items": [{"loop": "x"}, {"label": "x"}]})",
         "disc.json: /items/0/loop: a loop goes back to a label before it; x comes later"},
        {R"({"items": [{"label": ""}]})", "disc.json: /items/0/label: expected a label name (a non-empty string)"},
        {R"({"items": [{"pictures": "missing.png"}]})",
         "disc.json: /items/0/pictures: picture {dir}/missing.png not found"},
        {R"({"items": [{"pictures": "frames", "rate": 40}]})",
         "disc.json: /items/0/rate: expected a number above 0 and at most 30"},
        {R"({"items": [{"still": "still.png", "seconds": 0.01}]})",
         "disc.json: /items/0/seconds: a still lasts at least 1/30 second"},
        {R"({"items": [{"still": "still.png", "audio": "none.wav"}]})",
         "disc.json: /items/0/audio: sound file {dir}/none.wav not found"},
        {R"({"sound": {"rate": 44100}, "items": []})", "disc.json: /sound/rate: expected 37800 or 18900"},
        {R"({"sound": {"channels": 2}, "items": []})", R"(disc.json: /sound/channels: expected "mono" or "stereo")"},
        {R"({"items": [{"label": "x"}, {"choice": {"select": "x"}}]})",
         "disc.json: /items/1/choice/select: unknown button (start, up, down, left, right, a, b)"},
        {R"({"items": [{"label": "x"}, {"button_jump": {"up": "x"}}]})",
         R"(disc.json: /items/1/button_jump: a button jump needs "start": the destination with no button held)"},
        {R"({"items": [{"choice": {}}]})", "disc.json: /items/0/choice: expected an object of button: label"},
        {R"({"items": []})", "disc.json: /items: expected at least one item"},
        {R"({"sound": {"channels": "mono"}, "items": []})", "disc.json: /items: expected at least one item"},
        {R"({"items": [{"still": "still.png", "secnds": 5}]})",
         "disc.json: /items/0/secnds: unknown key (expected one of still, seconds, audio, quality, fit)"},
        {R"({"items": [{"still": "still.png", "rate": 2}]})",
         "disc.json: /items/0/rate: unknown key (expected one of still, seconds, audio, quality, fit)"},
        {R"({"items": [{"pictures": "frames", "sconds": 1}]})",
         "disc.json: /items/0/sconds: unknown key (expected one of pictures, rate, audio, quality, seconds, fit)"},
        {R"({"items": [{"label": "x"}, {"jump": "x", "seconds": 2}]})",
         "disc.json: /items/1/seconds: unknown key (a jump item has no other key)"},
        {R"({"items": [{"label": "x", "a/b~c": 1}]})",
         "disc.json: /items/0/a~1b~0c: unknown key (a label item has no other key)"},
        {R"({"items": [{"label": "x"}, {"choice": {"a/b": "x"}}]})",
         "disc.json: /items/1/choice/a~1b: unknown button (start, up, down, left, right, a, b)"},
        {R"({"qualty": 50, "items": [{"label": "x"}]})",
         "disc.json: /qualty: unknown key (expected one of sound, quality, fit, items)"},
        {R"({"sound": {"channels": "mono", "bits": 4}, "items": [{"label": "x"}]})",
         "disc.json: /sound/bits: unknown key (expected one of channels, rate)"},
    };
    for (const Case& c : cases) {
        // The cases share the same assertions, so the trace is what tells which script failed.
        SCOPED_TRACE(c.script);
        auto script = parse(c.script);
        // Fatal, because error() must not be read from a result that holds a script. It ends the
        // whole test, so later cases do not run.
        ASSERT_FALSE(script.has_value());
        std::string expected = c.error;
        if (const auto at = expected.find("{dir}/"); at != std::string::npos) {
            // The 6 characters replaced include the slash. Joining the path with an empty name
            // puts a trailing separator back, in the form the platform uses.
            expected.replace(at, 6, display_path(m_dir.path() / ""));
        }
        EXPECT_EQ(script.error(), expected);
    }
}

// A plain TEST, since no files are needed. Its suite name differs from the fixture's because
// GoogleTest does not allow TEST and TEST_F in one suite.
TEST(DiscScript, MissingScriptFileIsAnError)
{
    auto script = load_disc_script("/nonexistent/disc.json");
    ASSERT_FALSE(script.has_value());
    // rfind with position 0 tests for a prefix, so whatever follows "cannot open" in the message
    // is not compared.
    EXPECT_EQ(script.error().rfind(shown_paths("/nonexistent/disc.json: cannot open"), 0), 0u) << script.error();
}

// Scripts that build but make no sense as a disc: each with what the author is told, in item order.
TEST_F(DiscScriptTest, WarnsAboutWhatMakesNoSenseAndRefusesADiscWithNoPicture)
{
    const std::string kWaits = "with no button pressed this choice waits for ever (put a \"timeout\" item before it, "
                               "or give it a \"start\" button)";
    // Only the first item of an unreachable run is named; the cases append how many follow it.
    const std::string kNever = "never reached: the item before it does not go on to it, and no jump, loop, choice or "
                               "time-out leads here";
    // An empty error means the script must be accepted, and then warnings must match exactly.
    struct Case {
        const char* items;
        std::vector<std::string> warnings;
        std::string error; // when refused
    };
    // A start button in a choice serves as its time-out target, so the second case gives no
    // warning. In the "some ways" case the first pass reaches the choice with no time-out set,
    // while the way through b sets one. With two time-outs in a row only the first, item 2, is
    // reported, as item 3 replaces it before the choice. In the run from item 3, items 4 to 7 make
    // the 4 that follow; the loop to b does not rescue them, since it lies in the unreached run
    // itself.
    const std::vector<Case> cases = {
        {R"([{"label": "menu"}, {"still": "still.png"}, {"timeout": "menu"}, {"choice": {"a": "menu"}}])", {}, ""},
        {R"([{"label": "a"}, {"still": "still.png"}, {"choice": {"start": "a", "left": "a"}}])", {}, ""},
        {R"([{"label": "x"}, {"jump": "x"}])",
         {},
         "disc.json: /items: the disc has no picture (a \"still\" or \"pictures\" item), so a player would show "
         "nothing (no video frames)"},
        {R"([{"label": "a"}, {"jump": "a"}, {"still": "still.png"}])",
         {},
         "disc.json: /items: no \"still\" or \"pictures\" item is ever reached, so a player would show nothing (no "
         "video frames)"},
        {R"([{"label": "a"}, {"still": "still.png"}, {"choice": {"left": "a"}}])",
         {"disc.json: /items/2/choice: no time-out target: " + kWaits},
         ""},
        {R"([{"label": "a"}, {"still": "still.png"}, {"choice": {"left": "b", "right": "a"}},
             {"label": "b"}, {"timeout": "a"}, {"jump": "a"}])",
         {"disc.json: /items/2/choice: no time-out target on some ways to it: " + kWaits},
         ""},
        {R"([{"still": "still.png"}, {"timeout": "x"}, {"label": "x"}])",
         {"disc.json: /items/1/timeout: no choice follows this time-out before the disc ends or another time-out is "
          "set, so it is never used"},
         ""},
        {R"([{"label": "a"}, {"still": "still.png"}, {"timeout": "a"}, {"timeout": "a"}, {"choice": {"b": "a"}}])",
         {"disc.json: /items/2/timeout: no choice follows this time-out before the disc ends or another time-out is "
          "set, so it is never used"},
         ""},
        {R"([{"label": "a"}, {"still": "still.png"}, {"timeout": "a"}, {"choice": {"left": "a"}},
             {"still": "still.png"}, {"still": "still.png"}])",
         {"disc.json: /items/4: " + kNever + " (nor the item after it)"},
         ""},
        {R"([{"label": "a"}, {"still": "still.png"}, {"jump": "a"}, {"still": "still.png"}, {"label": "b"},
             {"still": "still.png"}, {"loop": "b"}, {"still": "still.png"}])",
         {"disc.json: /items/3: " + kNever + " (nor the 4 items after it)"},
         ""},
        {R"([{"label": "intro"}, {"still": "still.png"}, {"label": "end"}])",
         {"disc.json: /items/0/label: nothing jumps to label intro", "disc.json: /items/2/label: nothing jumps to "
                                                                     "label end"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto script = parse(std::string(R"({"items": )") + c.items + "}");
        if (!c.error.empty()) {
            ASSERT_FALSE(script.has_value());
            EXPECT_EQ(script.error(), c.error);
            // A refused script has no value, so there are no warnings to read.
            continue;
        }
        ASSERT_TRUE(script.has_value()) << script.error();
        // Comparing the whole list makes an extra, missing or reordered warning fail, and an empty
        // list demands silence.
        EXPECT_EQ(script->warnings, c.warnings);
    }
}

// "fit" for the whole script and per item; a folder's pictures by content or extension, hidden
// files and other files left out.
TEST_F(DiscScriptTest, FitAndPictureFoldersOfEveryForm)
{
    const fs::path mixed = m_dir / "mixed";
    fs::create_directories(mixed);
    const RgbImage grey = solid_image(128, 128, 128);
    ASSERT_TRUE(write_png(mixed / "b.png", grey).has_value());
    ASSERT_TRUE(write_png(mixed / "scan", grey).has_value()); // a PNG with no extension
    // A valid PNG, so only the leading dot of its name can keep it out.
    ASSERT_TRUE(write_png(mixed / ".hidden.png", grey).has_value());
    // The bytes are no JPEG, so the file is taken for its extension, and the upper case must not
    // matter.
    write_file(mixed / "c.JPG", std::string_view("a damaged photo: reported when read, not skipped"));
    write_file(mixed / "a.pgm", ppm_bytes(grey));
    // A binary PPM begins with P6 and white space, so a check of those bytes alone would take
    // these notes for a picture.
    write_file(mixed / "notes.txt", std::string_view("P6 is a word in these notes"));
    auto script = parse(R"({"fit": "pad #102030", "items": [{"label": "a"},
        {"pictures": "mixed"}, {"still": "still.png", "fit": "stretch"}, {"jump": "a"}]})");
    ASSERT_TRUE(script.has_value()) << script.error();
    const auto& folder = std::get<SequenceItem>(script->items[1]);
    std::vector<std::string> names;
    for (const fs::path& p : folder.pictures) {
        names.push_back(p.filename().string());
    }
    // Four of the six files remain, sorted by name; a directory listing by itself promises no
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"a.pgm", "b.png", "c.JPG", "scan"}));
    // The folder item has no "fit", so it takes the script's; the still further down overrides it
    // with its own.
    EXPECT_EQ(folder.fit.mode, FitMode::Pad);
    EXPECT_EQ(folder.fit.pad, (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(std::get<SequenceItem>(script->items[2]).fit.mode, FitMode::Stretch);

    // An unknown word for the whole script and a value of the wrong type on an item give the same
    // message; only the pointer differs.
    for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
             {R"({"fit": "cover", "items": [{"still": "still.png"}]})",
              R"(disc.json: /fit: expected "crop", "pad", "pad #RRGGBB" or "stretch")"},
             {R"({"items": [{"still": "still.png", "fit": 1}]})",
              R"(disc.json: /items/0/fit: expected "crop", "pad", "pad #RRGGBB" or "stretch")"},
         }) {
        auto refused = parse(text);
        ASSERT_FALSE(refused.has_value()) << text;
        EXPECT_EQ(refused.error(), error);
    }
}

} // namespace
} // namespace marvex::test
