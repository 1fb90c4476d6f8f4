// The core driven through the libretro API only, by the in-tree test frontend, against the player
// stepped as the headless runner steps it and against the marvex program itself.
#include "core/common/path_names.hpp"
#include "core/player/player.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/author/colour_disc.hpp"
#include "tests/libretro/core_frontend.hpp"
#include "tests/support/chd_writer.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string_view>

namespace marvex::test {
namespace {

const std::filesystem::path kSlideshow = std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.cue";
const std::filesystem::path kDemo = std::filesystem::path(MARVEX_DEMO_DIR) / "demo.cue";

// The first host frame at which the disc waits for a choice.
std::uint32_t first_waiting_frame(const std::filesystem::path& disc)
{
    Player player;
    EXPECT_TRUE(player.load_disc(disc).has_value());
    for (std::uint32_t i = 0; i < 3000; ++i) {
        player.step_frame();
        if (player.waiting()) {
            return i;
        }
    }
    ADD_FAILURE() << "the disc never waits";
    return 0;
}

// What the marvex program's headless run ends with: "fb_crc=... audio_samples=..." of its DONE line.
std::string headless_done(const std::filesystem::path& disc, std::uint32_t frames, const std::vector<Press>& presses)
{
    std::vector<std::string> args{"--headless", "--frames", std::to_string(frames)};
    for (const Press& p : presses) {
        args.push_back("--press-at");
        args.push_back(fmt::format("{}:{}", p.frame, button_name(p.button)));
    }
    args.push_back(disc.string());
    const ProcessResult run = run_marvex(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string done = lines_of(run.out).empty() ? "" : lines_of(run.out).back();
    const auto crc = done.find("fb_crc=");
    const auto samples = done.find(" track_idx=");
    EXPECT_TRUE(crc != std::string::npos && samples != std::string::npos) << done;
    return crc == std::string::npos || samples == std::string::npos ? "" : done.substr(crc, samples - crc);
}

FrameBuffer as_frame_buffer(const std::vector<std::uint32_t>& pixels)
{
    FrameBuffer fb;
    fb.pixels = pixels;
    return fb;
}

// Runs the core and the player side by side for `frames` host frames with the same presses, the
// player as the headless runner runs it (no more steps after the disc stopped); every picture and
// every frame's sound must be the same. Returns the core's end in the DONE line's terms.
std::string run_side_by_side(const std::filesystem::path& disc, std::uint32_t frames, const std::vector<Press>& presses)
{
    CoreFrontend core;
    EXPECT_TRUE(core.load(disc));
    Player player;
    EXPECT_TRUE(player.load_disc(disc).has_value());
    bool stopped = false;
    std::uint64_t samples = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const ButtonSet held = held_at(presses, i);
        core.run(held);
        std::vector<std::int16_t> sound;
        if (!stopped) {
            player.set_buttons(held);
            stopped = player.step_frame() != StopReason::Ok;
            sound = player.take_audio_samples();
        }
        samples += core.frame_sound().size();
        if (core.frame() != player.frame_buffer().pixels || core.frame_sound() != sound) {
            ADD_FAILURE() << "host frame " << i << ": picture " << (core.frame() == player.frame_buffer().pixels)
                          << ", sound " << core.frame_sound().size() << " against " << sound.size();
            break;
        }
    }
    EXPECT_EQ(core.video_calls(), frames);
    return fmt::format("fb_crc={:08x} audio_samples={}", frame_crc(as_frame_buffer(core.frame())), samples);
}

struct RunCase {
    const char* name;
    std::function<std::filesystem::path()> disc;
    std::uint32_t frames;
    // The presses, given the first frame at which the disc waits for a choice.
    std::function<std::vector<Press>(std::uint32_t waiting)> presses;
};

// Test names show the disc's name, not the bytes of the case.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoreMatchesHeadless : public ::testing::TestWithParam<RunCase> {};

TEST_P(CoreMatchesHeadless, SamePicturesAndSoundAsThePlayerAndTheProgram)
{
    const RunCase& c = GetParam();
    const std::filesystem::path disc = c.disc();
    const std::vector<Press> presses =
        c.presses(c.frames > 0 && c.name != std::string_view("slideshow") && c.name != std::string_view("slideshow_chd")
                      ? first_waiting_frame(disc)
                      : 0);
    const std::string core_end = run_side_by_side(disc, c.frames, presses);
    EXPECT_EQ(core_end, headless_done(disc, c.frames, presses));
    if (!presses.empty()) {
        // The presses took the disc elsewhere: without them it ends otherwise.
        EXPECT_NE(core_end, headless_done(disc, c.frames, {}));
    }
}

// A disc of its own: a choice (left: green, right: yellow), each ending in a loop that waits for any
// button and then returns to the choice (made once per program; the folder goes when it ends).
std::filesystem::path colour_menu_disc()
{
    static const TempDir dir;
    static const std::filesystem::path cue = [] {
        master_colour_disc(dir.path(), "choices", R"({"items": [
  {"label": "menu"}, {"still": "blue.png", "seconds": 0.5},
  {"choice": {"left": "green", "right": "yellow"}},
  {"label": "green"}, {"still": "green.png", "seconds": 0.5},
  {"loop": "green"}, {"jump": "menu"},
  {"label": "yellow"}, {"still": "yellow.png", "seconds": 0.5},
  {"loop": "yellow"}, {"jump": "menu"}
]})");
        return dir / "choices.cue";
    }();
    return cue;
}

// The sample disc's track in a CHD (made once per program).
std::filesystem::path slideshow_chd()
{
    static const TempDir dir;
    static const std::filesystem::path chd = [] {
        const std::vector<test::BinTrack> tracks{
            {1, "MODE2/2352", 0, read_file(kSlideshow.parent_path() / "slideshow.bin")}};
        write_file(dir / "slideshow.chd", test::write_chd(tracks, {.codec = "cdlz"}));
        return dir / "slideshow.chd";
    }();
    return chd;
}

INSTANTIATE_TEST_SUITE_P(
    Discs, CoreMatchesHeadless,
    ::testing::Values(
        // The sample disc to its end and beyond: the last picture stays, no sound comes.
        RunCase{"slideshow", [] { return kSlideshow; }, 1130, [](std::uint32_t) { return std::vector<Press>{}; }},
        RunCase{"slideshow_chd", slideshow_chd, 1130, [](std::uint32_t) { return std::vector<Press>{}; }},
        RunCase{"demo", [] { return kDemo; }, 900,
                [](std::uint32_t w) {
                    return std::vector<Press>{{w + 10, PlaydiaButton::Right}, {w + 400, PlaydiaButton::Start}};
                }},
        RunCase{"colour_menu", colour_menu_disc, 300,
                [](std::uint32_t w) {
                    return std::vector<Press>{
                        {w + 5, PlaydiaButton::Left}, {w + 60, PlaydiaButton::A}, {w + 120, PlaydiaButton::Right}};
                }}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(LibretroCore, DescribesItselfAndItsPictureAndSound)
{
    CoreFrontend core;
    const retro_system_info info = core.system_info();
    EXPECT_STREQ(info.library_name, "marvex");
    EXPECT_STREQ(info.valid_extensions, "cue|chd|zip|bin|iso|img");
    EXPECT_TRUE(info.need_fullpath);
    EXPECT_TRUE(info.block_extract);
    const retro_system_av_info av = core.av_info();
    EXPECT_EQ(av.geometry.base_width, 248u);
    EXPECT_EQ(av.geometry.base_height, 216u);
    EXPECT_EQ(av.geometry.max_width, 248u);
    EXPECT_EQ(av.geometry.max_height, 216u);
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    EXPECT_DOUBLE_EQ(av.timing.fps, 30.0);
    EXPECT_DOUBLE_EQ(av.timing.sample_rate, 44100.0);

    ASSERT_TRUE(core.load(kSlideshow));
    EXPECT_EQ(core.pixel_format(), RETRO_PIXEL_FORMAT_XRGB8888);
    std::vector<std::string> names;
    for (const retro_input_descriptor& d : core.descriptors()) {
        EXPECT_EQ(d.port, 0u);
        EXPECT_EQ(d.device, unsigned{RETRO_DEVICE_JOYPAD});
        names.emplace_back(d.description);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Up", "Down", "Left", "Right", "A", "B", "Start", "Select"}));
}

// The information file tells frontends what the core itself says, before they load it.
TEST(LibretroCore, InformationFileAgreesWithTheCore)
{
    const std::vector<std::uint8_t> bytes = read_file(MARVEX_LIBRETRO_INFO);
    const std::vector<std::string> lines = lines_of(std::string(bytes.begin(), bytes.end()));
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    CoreFrontend core;
    const retro_system_info info = core.system_info();
    EXPECT_TRUE(has(fmt::format("supported_extensions = \"{}\"", info.valid_extensions)));
    EXPECT_TRUE(has(fmt::format("display_version = \"{}\"", info.library_version)));
    EXPECT_TRUE(has(fmt::format("corename = \"{}\"", info.library_name)));
    EXPECT_TRUE(has("needs_fullpath = \"true\""));
    EXPECT_TRUE(has("block_extract = \"true\""));
    EXPECT_TRUE(has("savestate = \"true\""));
    EXPECT_TRUE(has("savestate_features = \"deterministic\""));
    EXPECT_TRUE(has("systemname = \"Playdia\""));
}

TEST(LibretroCore, EndOfDiscIsLoggedOnceAndThePictureStays)
{
    CoreFrontend core;
    ASSERT_TRUE(core.load(kSlideshow));
    std::vector<std::uint32_t> last;
    int silent_after_end = 0;
    for (int i = 0; i < 1150; ++i) {
        core.run({});
        if (i >= 1120) {
            if (!last.empty()) {
                EXPECT_EQ(core.frame(), last);
            }
            last = core.frame();
            silent_after_end += core.frame_sound().empty() ? 1 : 0;
        }
    }
    EXPECT_EQ(silent_after_end, 30);
    int end_records = 0;
    for (const LogRecord& r : core.log()) {
        end_records += r.text.find("stop=EndOfDisc") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(end_records, 1);
}

TEST(LibretroCore, ResetStartsTheDiscAgainAsAFreshLoad)
{
    std::vector<std::vector<std::uint32_t>> fresh;
    {
        CoreFrontend core;
        ASSERT_TRUE(core.load(kDemo));
        for (int i = 0; i < 90; ++i) {
            core.run({});
            fresh.push_back(core.frame());
        }
    }
    CoreFrontend core;
    ASSERT_TRUE(core.load(kDemo));
    for (int i = 0; i < 150; ++i) {
        core.run(ButtonSet::only(PlaydiaButton::Right));
    }
    core.reset();
    for (int i = 0; i < 90; ++i) {
        core.run({});
        ASSERT_EQ(core.frame(), fresh[i]) << "host frame " << i << " after the reset";
    }
}

TEST(LibretroCore, BadDiscFailsWithTheProgramsReportInTheLog)
{
    TempDir dir;
    write_file(dir / "bad.cue", std::string_view("FILE \"missing.bin\" BINARY\n  TRACK 01 MODE2/2352\n"));
    CoreFrontend core;
    EXPECT_FALSE(core.load(dir / "bad.cue"));
    ASSERT_FALSE(core.log().empty());
    const LogRecord& record = core.log().back();
    EXPECT_EQ(record.level, RETRO_LOG_ERROR);
    const ProcessResult program = run_marvex({"--headless", (dir / "bad.cue").string()});
    EXPECT_EQ(program.status, 1);
    EXPECT_EQ(record.text, program.err);
}

// Frontends hand over UTF-8 paths; on Windows the core opens them by their wide names.
TEST(LibretroCore, LoadsADiscWhoseFolderNameIsNotAscii)
{
    TempDir dir;
    const std::filesystem::path folder = dir.path() / path_from_utf8("Zoë ♪");
    std::filesystem::create_directory(folder);
    for (const char* name : {"slideshow.cue", "slideshow.bin"}) {
        std::filesystem::copy_file(kSlideshow.parent_path() / name, folder / name);
    }
    CoreFrontend core;
    ASSERT_TRUE(core.load(folder / "slideshow.cue"));
    EXPECT_EQ(core.log().back().text, "Loaded " + display_path(folder / "slideshow.cue") + "\n");
}

TEST(LibretroCore, NoContentIsRefused)
{
    CoreFrontend core;
    EXPECT_FALSE(core.load_without_content());
    ASSERT_FALSE(core.log().empty());
    EXPECT_EQ(core.log().back().level, RETRO_LOG_ERROR);
    EXPECT_EQ(core.log().back().text.rfind("Error: no disc", 0), 0u) << core.log().back().text;
}

} // namespace
} // namespace marvex::test
