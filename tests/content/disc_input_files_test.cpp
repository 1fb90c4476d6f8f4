// The files a disc path reads, as the loader's routes find them.
#include "core/content/loader.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

namespace fs = std::filesystem;

// Each expected list is compared in order: a sheet comes first, then its track files in the order
// of the FILE lines, while a raw image or an archive stands alone.
TEST(DiscInputFiles, EachRouteReportsWhatItReads)
{
    test::TempDir dir;
    const auto raw = test::sector_bytes(2, 2352);
    test::write_file(dir / "one.bin", raw);
    // The folder and the file differ from the second FILE line of two.cue in letter case and
    // separator, so that name resolves only if backslashes split folders and case is ignored.
    fs::create_directory(dir / "Tracks");
    test::write_file(dir / "Tracks" / "Intro.BIN", raw);
    test::write_file(dir / "two.cue", "FILE \"one.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
                                      "FILE \"tracks\\intro.bin\" BINARY\n  TRACK 02 MODE2/2352\n");
    test::write_file(dir / "gone.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    // Two FILE lines name one file and the expected list holds it twice: entries follow the lines
    // and are not merged.
    test::write_file(dir / "same.cue", "FILE \"one.bin\" BINARY\nFILE \"one.bin\" BINARY\n");
    struct Case {
        const char* name;
        std::vector<fs::path> files;
    };
    const Case cases[] = {
        {"one.bin", {dir / "one.bin"}},
        {"disc.zip", {dir / "disc.zip"}}, // the archive only, whatever it holds; not opened
#if defined(_WIN32)
        {"two.cue", {dir / "two.cue", dir / "one.bin", dir / "tracks" / "intro.bin"}}, // found as written
#else
        {"two.cue", {dir / "two.cue", dir / "one.bin", dir / "Tracks" / "Intro.BIN"}},
#endif
        {"gone.cue", {dir / "gone.cue", dir / "gone.bin"}}, // as named when it is not there
        {"same.cue", {dir / "same.cue", dir / "one.bin", dir / "one.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto files = disc_input_files(dir / c.name);
        ASSERT_TRUE(files.has_value()) << files.error().to_string();
        EXPECT_EQ(*files, c.files);
    }
}

TEST(DiscInputFiles, SheetsThatCannotBeReadFailAsLoadingWould)
{
    test::TempDir dir;
    // No a.bin is written, but a missing track alone does not fail disc_input_files, as gone.cue
    // shows above. This failure therefore comes from the sheet: 256 is one more than a byte can
    // hold.
    test::write_file(dir / "badtrack.cue", "FILE \"a.bin\" BINARY\n  TRACK 256 AUDIO\n");
    // 0xC3 opens a two-byte UTF-8 sequence, and 0x28 is not a continuation byte.
    test::write_file(dir / "invalid.cue", "FILE \"a.bin\" BINARY\n\xC3\x28\n");
    for (const char* name : {"badtrack.cue", "invalid.cue", "absent.cue"}) {
        SCOPED_TRACE(name);
        const auto files = disc_input_files(dir / name);
        const auto image = load_disc_image(dir / name);
        ASSERT_FALSE(files.has_value());
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(files.error().to_string(), image.error().to_string());
    }
}

} // namespace
} // namespace marvex
