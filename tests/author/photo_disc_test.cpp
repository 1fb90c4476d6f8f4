// A disc made as a new user would make one: a folder of mixed photos (a wide JPEG, a tall PNG, a
// 4:3 PPM, a tall JPEG stored sideways with its EXIF orientation) and a narration from a speech
// synthesiser, a WAV streamed with placeholder sizes at 22,050 Hz. It builds without a warning
// into a folder that did not exist, plays, and maps as written.
#include "author/audio/wav.hpp"
#include "author/image/exif_orientation.hpp"
#include "author/image/image_io.hpp"
#include "core/audio/wav_header.hpp"
#include "core/common/byte_order.hpp"
#include "tests/support/picture_files.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/shown_paths.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace marvex::test {
namespace {

namespace fs = std::filesystem;
using author::RgbImage;

ProcessResult run_author(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{MARVEX_AUTHOR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv);
}

// A photo with a red band along its top and a blue one along its bottom, grey between, so that
// which way up it is shown can be seen.
RgbImage banded(int width, int height)
{
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        const bool top = y < height / 8;
        const bool bottom = y >= height - height / 8;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(top ? 220 : (bottom ? 20 : 128)),
                                         static_cast<std::uint8_t>(top || bottom ? 20 : 128),
                                         static_cast<std::uint8_t>(bottom ? 220 : (top ? 20 : 128))};
            image.rgb.insert(image.rgb.end(), rgb, rgb + 3);
        }
    }
    return image;
}

// 1.5 s of a 300 Hz tone at 22,050 Hz, mono, with the sizes a writer to a pipe leaves (espeak-ng
// --stdout and sox write 0x7FFFF000).
std::vector<std::uint8_t> streamed_narration()
{
    auto file = pcm16_wav_header(22050, 1, std::nullopt);
    std::vector<std::uint8_t> out(file.begin(), file.end());
    store_le(out.data() + 4, 0x7FFFF024u, 4);
    store_le(out.data() + 40, 0x7FFFF000u, 4);
    for (int i = 0; i < 33075; ++i) {
        append_le(
            out,
            static_cast<std::uint16_t>(std::lround(8000.0 * std::sin(i * 2.0 * 3.14159265358979 * 300.0 / 22050.0))),
            2);
    }
    return out;
}

TEST(PhotoDisc, AFolderOfPhotosAndAStreamedNarrationMakeADiscThatPlays)
{
    TempDir dir;
    fs::create_directories(dir / "photos");
    const RgbImage tall = banded(180, 320);
    write_file(dir / "photos" / "a_wide.jpg", jpeg_file(banded(320, 180)));
    write_file(dir / "photos" / "b_tall.png", png_file(tall, PngForm::Rgb8));
    write_file(dir / "photos" / "c_four_three.ppm", author::ppm_bytes(banded(320, 240)));
    // Stored turned a quarter anticlockwise, as a phone held upright writes it: orientation 6
    // turns it a quarter clockwise to be shown.
    write_file(dir / "photos" / "d_phone.jpg", jpeg_file(author::orient_upright(tall, 8), 6));
    write_file(dir / "narration.wav", streamed_narration());
    write_file(dir / "holiday.json", std::string_view(R"({"items": [{"label": "show"},
        {"pictures": "photos", "rate": 2, "audio": "narration.wav", "fit": "pad"},
        {"timeout": "show"}, {"choice": {"a": "show"}}]})"));

    const fs::path cue = dir / "out" / "holiday.cue";
    const ProcessResult built = run_author({"build", (dir / "holiday.json").string(), "-o", cue.string()});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "") << "no warning for a script that makes sense";
    EXPECT_NE(built.out.find("4 pictures"), std::string::npos) << built.out;

    const ProcessResult played = run_marvex({"--headless", "--frames", "300", cue.string()});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string done = lines_of(played.out).back();
    EXPECT_NE(done.find("frames=4 failed=0"), std::string::npos) << done;
    EXPECT_NE(done.find("waiting=true"), std::string::npos) << "the choice is reached: " << done;
    EXPECT_EQ(done.find("audio_samples=0 "), std::string::npos) << done;

    const ProcessResult map = run_marvex({"--map", cue.string()});
    ASSERT_EQ(map.status, 0) << map.err;
    for (const char* part : {"\"kind\": \"set_timeout\"", "\"kind\": \"choice\"", "\"pictures\": 4",
                             "\"by\": \"timeout\"", "\"problems\": []"}) {
        EXPECT_NE(map.out.find(part), std::string::npos) << part << " in\n" << map.out;
    }

    // The phone photo comes out upright and whole: red at the top of its pillarbox, blue at the
    // bottom, black beside it.
    const fs::path source = dir / "d_source.ppm";
    const ProcessResult picture =
        run_author({"picture", (dir / "photos" / "d_phone.jpg").string(), "--fit", "pad", "--source", source.string()});
    ASSERT_EQ(picture.status, 0) << picture.err;
    auto shown = author::read_image(source);
    ASSERT_TRUE(shown.has_value()) << shown.error();
    const auto pixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * shown->width + x) * 3;
        return std::array<int, 3>{shown->rgb[i], shown->rgb[i + 1], shown->rgb[i + 2]};
    };
    EXPECT_GT(pixel(124, 4)[0], 180) << "red at the top";
    EXPECT_GT(pixel(124, 211)[2], 180) << "blue at the bottom";
    EXPECT_EQ(pixel(4, 108), (std::array<int, 3>{0, 0, 0})) << "pillarboxed on black";
}

// -o must name a .cue; a folder that cannot be made is named, never a temporary file.
TEST(PhotoDisc, OutputsNameASheetAndAFolderThatCanBeMade)
{
    TempDir dir;
    write_file(dir / "photo.png", png_file(banded(64, 48), PngForm::Rgb8));
    write_file(dir / "disc.json", std::string_view(R"({"items": [{"still": "photo.png"}]})"));
    const std::string d = (dir / "").string();
    struct Case {
        std::string output;
        std::string cause;
    };
    std::vector<Case> cases = {
        {d + "new/disc.txt", d + "new/disc.txt: a disc is written as a .cue sheet with its .bin beside it: name a "
                                 ".cue file (--zip adds a .zip of both)"},
    };
#if !defined(_WIN32)
    // The system's own words for a file where a folder should be.
    cases.push_back({d + "photo.png/disc.cue", d + "photo.png/disc.cue: cannot create: Not a directory"});
    cases.push_back({d + "photo.png/sub/disc.cue", d + "photo.png/sub: cannot create folder: Not a directory"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const ProcessResult run = run_author({"build", (dir / "disc.json").string(), "-o", c.output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Error: failed to write disc\n\nCaused by:\n    " + shown_paths(c.cause) + "\n");
    }
    EXPECT_FALSE(fs::exists(dir / "new")) << "no folder is made for a refused name";
}

} // namespace
} // namespace marvex::test
