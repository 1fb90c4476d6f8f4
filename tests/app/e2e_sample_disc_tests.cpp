// The built program on the sample disc made by an independent encoder: its whole standard output
// and every dumped picture must match what that disc is known to produce.
#include "core/common/crc32.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace marvex {
namespace {

const std::filesystem::path kSample = std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow";

// A file that cannot be opened reads as an empty string, so a missing reference shows up as a
// failed comparison.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SampleDisc, CueSheetRunPrintsTheKnownLines)
{
    const auto r = test::run_marvex({"--headless", "--frames", "1118", (kSample / "slideshow.cue").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_text(kSample / "expected_cue_stdout.txt"));
    // The disc ends by itself at 1082, before the limit of 1118, so the expected text covers the
    // whole disc.
    EXPECT_NE(r.err.find("stop=EndOfDisc at host_frame 1082"), std::string::npos) << r.err;
}

TEST(SampleDisc, RawImageRunPrintsTheKnownLines)
{
    const auto r = test::run_marvex({"--headless", "--frames", "1118", (kSample / "slideshow.bin").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_text(kSample / "expected_bin_stdout.txt"));
}

TEST(SampleDisc, EveryDumpedPictureHasTheKnownChecksum)
{
    test::TempDir dir;
    const auto out = dir / "dumps";
    const auto r = test::run_marvex({"--headless", "--frames", "1118", "--dump-every", "1", "--dump-dir", out.string(),
                                     (kSample / "slideshow.cue").string()});
    ASSERT_EQ(r.status, 0) << r.err;

    std::istringstream expected(read_text(kSample / "dump_crcs.txt"));
    std::vector<std::string> crcs;
    for (std::string word; expected >> word;) {
        crcs.push_back(word);
    }
    // The loop pairs checksum i with frame i, so a short or long list must stop the test here.
    ASSERT_EQ(crcs.size(), 360u);
    for (std::size_t i = 0; i < crcs.size(); ++i) {
        const auto path = out / fmt::format("frame_{:05}.ppm", i);
        const std::vector<std::uint8_t> bytes = test::read_file(path);
        // 160719 bytes are the 15 of the PPM header and 160704 of pixels, three for each of 53568
        // pixels. The assertion also keeps subspan(15) below in range.
        ASSERT_EQ(bytes.size(), 160719u) << path;
        EXPECT_EQ(fmt::format("{:08x}", crc32(std::span(bytes).subspan(15))), crcs[i]) << path;
    }
    // With 360 checksums the last picture is frame_00359.ppm; a further one would escape the loop,
    // which looks only at listed numbers.
    EXPECT_FALSE(std::filesystem::exists(out / "frame_00360.ppm"));
}

} // namespace
} // namespace marvex
