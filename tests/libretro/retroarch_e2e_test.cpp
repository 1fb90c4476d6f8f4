// Debian's RetroArch plays a disc with the built core under Xvfb, writing the core's own picture
// as its screenshot after N host frames: it must be the headless runner's frame buffer then.
#include "core/player/player.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace marvex::test {
namespace {

constexpr std::string_view kConfig = R"(audio_driver = "null"
video_driver = "gl"
video_gpu_screenshot = "false"
menu_driver = "null"
config_save_on_exit = "false"
)";

// The player's frame buffer after `frames` host frames without presses, as the headless runner
// steps it.
FrameBuffer headless_frame(const std::filesystem::path& disc, std::uint32_t frames)
{
    Player player;
    EXPECT_TRUE(player.load_disc(disc).has_value());
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (player.step_frame() != StopReason::Ok) {
            break;
        }
    }
    return player.frame_buffer();
}

FrameBuffer from_png(const RgbaImage& image)
{
    FrameBuffer fb;
    fb.pixels.assign(std::size_t{image.width} * image.height, 0);
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
        const std::uint8_t* p = &image.rgba[4 * i];
        fb.pixels[i] = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    return fb;
}

const std::filesystem::path kSlideshow = std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.cue";

// What RetroArch printed, and the screenshot it wrote after `frames` host frames of the sample disc
// with `core` and `config` appended to the test configuration.
struct RetroArchResult {
    ProcessResult run;
    std::optional<RgbaImage> shot;
};

RetroArchResult run_retroarch(const std::filesystem::path& core, std::uint32_t frames, std::string_view config)
{
    TempDir home;
    write_file(home / "test.cfg", std::string(kConfig) + std::string(config));
    const std::filesystem::path shot = home / "shot.png";
    std::vector<std::pair<std::string, std::string>> env{{"HOME", home.path().string()},
                                                         {"XDG_CONFIG_HOME", (home / ".config").string()}};
#ifdef MARVEX_SANITIZER_PRELOAD
    // The frontend's own leaks are not the core's; the dlopen tests check the core for leaks.
    env.emplace_back("LD_PRELOAD", MARVEX_SANITIZER_PRELOAD);
    env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
    const ProcessResult run = run_process({"retroarch", "--appendconfig", (home / "test.cfg").string(), "-L",
                                           core.string(), kSlideshow.string(), fmt::format("--max-frames={}", frames),
                                           "--max-frames-ss", "--max-frames-ss-path=" + shot.string()},
                                          env);
    return {run, read_png(shot)};
}

class RetroArchRun : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RetroArchRun, ScreenshotIsTheHeadlessFrameBuffer)
{
    const std::uint32_t frames = GetParam();
    const std::filesystem::path& disc = kSlideshow;
    const auto [run, image] = run_retroarch(MARVEX_LIBRETRO_CORE, frames, "");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_TRUE(image.has_value()) << "no screenshot\n" << run.out << run.err;
    ASSERT_EQ(image->width, 248u);
    ASSERT_EQ(image->height, 216u);
    const FrameBuffer expected = headless_frame(disc, frames);
    EXPECT_EQ(frame_crc(from_png(*image)), frame_crc(expected));
    EXPECT_TRUE(from_png(*image).pixels == expected.pixels);
    if (frames > 1) {
        // The picture changes at exactly this host frame, so one frame fewer would show.
        EXPECT_NE(frame_crc(headless_frame(disc, frames - 1)), frame_crc(expected));
    }
}

// A black start, then two host frames at which a new picture comes, early on and well into the disc.
INSTANTIATE_TEST_SUITE_P(Frames, RetroArchRun, ::testing::Values(1u, 44u, 400u));

// With rewind (a save state after every frame) and run-ahead (save, run, restore, run, every frame)
// on, RetroArch takes the core's states without a refusal and still shows the disc's pictures.
// RetroArch reads what a core supports from its information file, so the core and its .info sit
// together in the cores folder the configuration names.
TEST(RetroArchSaveStates, RewindAndRunAheadWork)
{
    TempDir cores;
    std::filesystem::copy_file(MARVEX_LIBRETRO_CORE, cores / "marvex_libretro.so");
    std::filesystem::copy_file(MARVEX_LIBRETRO_INFO, cores / "marvex_libretro.info");
    const std::string config = fmt::format(R"(libretro_directory = "{0}"
libretro_info_path = "{0}"
rewind_enable = "true"
run_ahead_enabled = "true"
run_ahead_frames = "1"
run_ahead_secondary_instance = "false"
log_verbosity = "true"
)",
                                           cores.path().string());
    // The picture changes between host frames 399 and 400.
    const std::uint32_t frames = 399;
    const auto [run, image] = run_retroarch(cores / "marvex_libretro.so", frames, config);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string log = run.out + run.err;
    EXPECT_NE(log.find("Initializing rewind buffer"), std::string::npos) << log;
    EXPECT_EQ(log.find("Rewind unavailable"), std::string::npos) << log;
    EXPECT_EQ(log.find("Run-Ahead unavailable"), std::string::npos) << log;
    EXPECT_EQ(log.find("[libretro ERROR]"), std::string::npos) << log;
    ASSERT_TRUE(image.has_value()) << "no screenshot\n" << log;
    // Run-ahead shows the picture one host frame ahead of the frames run: a state that did not
    // restore would leave the disc two frames further on every frame.
    EXPECT_EQ(frame_crc(from_png(*image)), frame_crc(headless_frame(kSlideshow, frames + 1)));
    EXPECT_NE(frame_crc(headless_frame(kSlideshow, frames)), frame_crc(headless_frame(kSlideshow, frames + 1)));
}

} // namespace
} // namespace marvex::test
