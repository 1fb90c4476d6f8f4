// The check of a headless run's files: the dump names and the clashes it reports.
#include "app/headless/run_files.hpp"
#include "core/common/path_names.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

namespace fs = std::filesystem;

// "sub" spelled another way: through a symbolic link where the system lets anyone make one.
#if defined(_WIN32)
constexpr const char* kSubAgain = "SUB/.";
#else
// Must be the name of the link that SetUp makes.
constexpr const char* kSubAgain = "link";
#endif

// Runs in a fresh folder holding "disc.bin" and "sub/" (and "link", a symbolic link to sub/).
class RunFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The relative names land in the fresh folder because the fixture's members are built
        // before SetUp runs.
        test::write_file("disc.bin", std::string_view("disc"));
        fs::create_directory("sub");
#if !defined(_WIN32)
        fs::create_directory_symlink("sub", "link");
#endif
    }

    // The order of these two matters: m_current is initialized from m_dir's path, and it is
    // destroyed first, while m_dir still exists.
    test::TempDir m_dir;
    test::ScopedCurrentDir m_current{m_dir.path()};
};

TEST(DumpNames, AsTheRunWritesThem)
{
    struct Case {
        const char* name;
        std::uint64_t count;
        bool dump;
    };
    // A name counts only if the run would write exactly that spelling for a number below `count`.
    // With a count of 10 the last dump is 00009, so 00010 is refused. Numbers are padded to five
    // digits and grow beyond that when needed: 123456 is accepted, but 0123456 has a zero too
    // many. The number in the last row is larger than 64 bits can hold and must be refused, not
    // wrapped round to a small one.
    const Case cases[] = {
        {"frame_00000.ppm", 1, true},
        {"frame_00000.ppm", 0, false},
        {"frame_00009.ppm", 10, true},
        {"frame_00010.ppm", 10, false},
        {"frame_123456.ppm", 200000, true},
        {"frame_0123456.ppm", 200000, false},
        {"frame_0000.ppm", 10, false},
        {"frame_000000.ppm", 10, false},
        {"frame_0000a.ppm", 100, false},
        {"frame_.ppm", 10, false},
        {"frame_00001.png", 10, false},
        {"Frame_00001.ppm", 10, false},
        {"frame_99999999999999999999.ppm", ~std::uint64_t{0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_dump_name(c.name, c.count), c.dump);
    }
}

TEST_F(RunFiles, Clashes)
{
    const std::vector<fs::path> inputs{"disc.cue", "disc.bin"};
    test::write_file("disc.cue", std::string_view("FILE \"disc.bin\" BINARY\n"));
    test::write_file("sub/frame_00003.ppm", std::string_view("P6"));
    // A second name for the disc's own data, under a dump's name. With 70 dumps the last is number
    // 69 and the link is left alone; with 71 dumps, number 70 would write through it into
    // disc.bin.
    fs::create_hard_link("disc.bin", "sub/frame_00070.ppm");
    struct Case {
        const char* name;
        std::vector<WrittenFile> written;
        std::optional<DumpFiles> dumps;
        std::string error; // empty: no clash
    };
    // Clashes must be found through different spellings of a path, and for outputs that do not
    // exist yet, such as same.out or frame_00042.ppm. An old dump that is no input, like
    // frame_00003.ppm, may be overwritten. When an input is hit, the message gives the input's
    // name and not the spelling of the output: "sub/../disc.cue" is reported as disc.cue.
    const Case cases[] = {
        {"distinct files",
         {{"--export-wav", "a.wav"}, {"--export-y4m", "a.y4m"}, {"--screenshot", "a.png"}},
         DumpFiles{"sub", 70},
         ""},
        {"two exports",
         {{"--export-wav", "same.out"}, {"--export-y4m", "./same.out"}},
         std::nullopt,
         "--export-wav and --export-y4m would write the same file: same.out"},
        {"an export over the disc",
         {{"--export-wav", "disc.bin"}},
         std::nullopt,
         "--export-wav would overwrite a file that the run reads: disc.bin"},
        {"the screenshot over the sheet",
         {{"--screenshot", "sub/../disc.cue"}},
         std::nullopt,
         "--screenshot would overwrite a file that the run reads: disc.cue"},
        {"the screenshot over a dump",
         {{"--screenshot", fs::path(kSubAgain) / "frame_00042.ppm"}},
         DumpFiles{"sub", 100},
         "--screenshot and --dump-dir would write the same file: " +
             display_path(fs::path(kSubAgain) / "frame_00042.ppm")},
        {"a dump beyond the run's end is no clash",
         {{"--screenshot", "sub/frame_00042.ppm"}},
         DumpFiles{"sub", 42},
         ""},
        {"the dump folder empty is the current one",
         {{"--export-wav", "frame_00001.ppm"}},
         DumpFiles{"", 2},
         "--export-wav and --dump-dir would write the same file: frame_00001.ppm"},
        {"an existing dump linked to an input",
         {},
         DumpFiles{"sub", 71},
         "--dump-dir would overwrite a file that the run reads: disc.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = check_run_files(c.written, c.dumps, inputs);
        // Success is turned into an empty string, so one comparison covers both outcomes.
        EXPECT_EQ(checked ? std::string() : checked.error().message, c.error);
    }
}

} // namespace
} // namespace marvex
