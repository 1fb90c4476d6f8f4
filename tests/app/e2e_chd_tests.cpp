// The built program on CHD images: the sample disc as a CHD plays, maps and resumes exactly as its
// sheet does, and a broken CHD is one clear error.
#include "tests/support/chd_discs.hpp"
#include "tests/support/chd_writer.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using test::run_marvex;

// Runs the built program on the sample disc packed as a CHD and compares it with the same disc
// opened through its cue sheet. Each test works in its own temporary folder, where a helper packs
// the track with a chosen codec. The sheet's output is the reference, so no expected text is
// stored here for the good discs. Only the refused image has its full error message spelled out.
const std::filesystem::path kSample = std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow";

// The sample disc's one track file in a CHD, written into `dir`.
std::filesystem::path sample_chd(const test::TempDir& dir, const std::string& codec)
{
    const std::vector<std::uint8_t> bin = test::read_file(kSample / "slideshow.bin");
    const std::vector<test::BinTrack> tracks{{1, "MODE2/2352", 0, bin}};
    // The codec in the name keeps two images in one folder apart, and the upper-case extension
    // makes the program accept that spelling too.
    const auto path = dir / ("slideshow_" + codec + ".CHD");
    test::write_file(path, test::write_chd(tracks, {.codec = codec}));
    return path;
}

// The map without its line that names the disc's file.
std::string without_path(const std::string& map)
{
    std::string out;
    std::size_t start = 0;
    while (start < map.size()) {
        // A last line without a newline makes find return npos; the minimum turns that into the
        // map's size instead of wrapping to 0, which would loop forever. For "ab\ncd" the ends are
        // 3 and 5.
        const std::size_t end = std::min(map.find('\n', start), map.size() - 1) + 1;
        const std::string line = map.substr(start, end - start);
        if (line.find("\"path\": ") == std::string::npos) {
            out += line;
        }
        start = end;
    }
    return out;
}

TEST(ChdDisc, PlaysAndMapsAsItsSheetDoes)
{
    test::TempDir dir;
    const std::string cue = (kSample / "slideshow.cue").string();
    // The sample ends at host frame 1082, so a limit of 1118 lets both runs reach the end of the
    // disc.
    const auto sheet_run = run_marvex({"--headless", "--frames", "1118", cue});
    const auto sheet_map = run_marvex({"--map", cue});
    ASSERT_EQ(sheet_run.status, 0) << sheet_run.err;
    ASSERT_EQ(sheet_map.status, 0) << sheet_map.err;
    for (const char* codec : {"cdlz", "cdzs"}) {
        SCOPED_TRACE(codec);
        const std::string chd = sample_chd(dir, codec).string();
        const auto run = run_marvex({"--headless", "--frames", "1118", chd});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, sheet_run.out);
        const auto map = run_marvex({"--map", chd});
        EXPECT_EQ(map.status, 0) << map.err;
        EXPECT_EQ(without_path(map.out), without_path(sheet_map.out));
        // The underscore occurs in the CHD's file name but not in slideshow.cue or slideshow.bin.
        EXPECT_NE(map.out.find("slideshow_"), std::string::npos) << "the map names the CHD";
    }
}

TEST(ChdDisc, AStateSavedOnTheChdResumesOnTheSheet)
{
    test::TempDir dir;
    const std::string chd = sample_chd(dir, "cdzl").string();
    const std::string cue = (kSample / "slideshow.cue").string();
    const std::string state = (dir / "at200.state").string();
    const auto saved = run_marvex({"--headless", "--frames", "300", "--save-state", "200:" + state, chd});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto on_sheet = run_marvex({"--headless", "--frames", "300", "--load-state", state, cue});
    const auto on_chd = run_marvex({"--headless", "--frames", "300", "--load-state", state, chd});
    EXPECT_EQ(on_sheet.status, 0) << on_sheet.err;
    EXPECT_EQ(on_sheet.out, on_chd.out);
}

TEST(ChdDisc, ABrokenChdIsOneError)
{
    test::TempDir dir;
    const auto path = dir / "broken.chd";
    // The explicit length 16 keeps the zero bytes, where a plain C string would stop after the
    // tag's 8. Then come two big-endian numbers: 0x7c, or 124, and the version, 4.
    test::write_file(path, std::string("MComprHD\0\0\0\x7c\0\0\0\x04", 16));
    const auto r = run_marvex({"--headless", path.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: load disc\n\nCaused by:\n    chd: " + path.string() +
                         ": CHD version 4 is not read; convert it to version 5 with \"chdman copy -i OLD.chd -o "
                         "NEW.chd\"\n");
}

} // namespace
} // namespace marvex
