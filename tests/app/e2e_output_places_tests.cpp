// Where every writer of a headless run puts its bytes: a symbolic link's target (the link stays), a
// device or a pipe directly, never a folder; outputs checked before the first host frame; an output
// that fails late leaves the others written.
#include "tests/support/export_files.hpp"
#include "tests/support/fifo_reader.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace marvex {
namespace {

namespace fs = std::filesystem;
using test::run_marvex;

const std::string kSample = (fs::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.cue").string();

// One writer of the run: the options that make it write `path`, and the report of a path it
// cannot make ("{prefix}{path}: {reason}").
struct Writer {
    const char* name;
    std::function<std::vector<std::string>(const std::string& path)> args;
    std::string cannot_create; // the report up to the path
};

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all = {
        {"--export-wav",
         [](const std::string& p) {
             return std::vector<std::string>{"--headless", "--frames", "60", "--export-wav", p, kSample};
         },
         "Error: cannot create WAV file "},
        {"--export-y4m",
         [](const std::string& p) {
             return std::vector<std::string>{"--headless", "--frames", "60", "--export-y4m", p, kSample};
         },
         "Error: cannot create Y4M file "},
        {"--save-state",
         [](const std::string& p) {
             return std::vector<std::string>{"--headless", "--frames", "60", "--save-state", "30:" + p, kSample};
         },
         "Error: save state\n\nCaused by:\n    cannot create snapshot "},
        {"--screenshot",
         [](const std::string& p) {
             return std::vector<std::string>{"-S", p, kSample};
         },
         "Error: save screenshot\n\nCaused by:\n    cannot create "},
    };
    return all;
}

#if !defined(_WIN32)

// What a stream receives: the file's bytes, but a WAV's two sizes say "unknown" (0xFFFFFFFF), since
// a pipe cannot go back to set them.
std::vector<std::uint8_t> as_streamed(const Writer& writer, std::vector<std::uint8_t> bytes)
{
    if (std::string(writer.name) == "--export-wav") {
        for (const std::size_t at : {4u, 40u}) {
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, std::uint8_t{0xFF});
        }
    }
    return bytes;
}

TEST(OutputPlaces, EveryWriterFollowsLinksWritesDevicesAndPipesInPlaceAndRefusesFolders)
{
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        test::TempDir dir;
        const auto reference = run_marvex(writer.args((dir / "reference").string()));
        ASSERT_EQ(reference.status, 0) << reference.err;
        const std::vector<std::uint8_t> expected = test::read_file(dir / "reference");
        ASSERT_FALSE(expected.empty());

        {
            SCOPED_TRACE("a regular file is replaced");
            test::write_file(dir / "old", std::string_view("old bytes"));
            const auto r = run_marvex(writer.args((dir / "old").string()));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(test::read_file(dir / "old"), expected);
            EXPECT_FALSE(fs::exists(dir / "old.partial"));
        }
        {
            SCOPED_TRACE("a link is written at its target and stays");
            fs::create_directory(dir / "in");
            test::write_file(dir / "in" / "target", std::string_view("old bytes"));
            fs::create_symlink("in/target", dir / "link");
            fs::create_symlink("link", dir / "link2"); // a chain of two
            const auto r = run_marvex(writer.args((dir / "link2").string()));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(test::read_file(dir / "in" / "target"), expected);
            EXPECT_EQ(fs::read_symlink(dir / "link2"), "link");
            EXPECT_EQ(fs::read_symlink(dir / "link"), "in/target");
            EXPECT_FALSE(fs::exists(dir / "in" / "target.partial"));
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link2.partial")));
        }
        {
            SCOPED_TRACE("a dangling link makes its target");
            fs::create_symlink("in/new", dir / "dangling");
            const auto r = run_marvex(writer.args((dir / "dangling").string()));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(test::read_file(dir / "in" / "new"), expected);
            EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
        }
        {
            SCOPED_TRACE("a FIFO is written directly, in order");
            test::FifoReader reader(dir / "fifo");
            const auto r = run_marvex(writer.args((dir / "fifo").string()));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(reader.finish(), as_streamed(writer, expected));
            EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
            EXPECT_FALSE(fs::exists(dir / "fifo.partial"));
        }
        {
            SCOPED_TRACE("a link to a character device writes the device");
            fs::create_symlink("/dev/null", dir / "null");
            const auto r = run_marvex(writer.args((dir / "null").string()));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(fs::read_symlink(dir / "null"), "/dev/null");
            EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
        }
        {
            SCOPED_TRACE("a folder is refused before the run");
            fs::create_directory(dir / "folder");
            const auto r = run_marvex(writer.args((dir / "folder").string()));
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, writer.cannot_create + (dir / "folder").string() + ": " + std::strerror(EISDIR) + "\n");
            EXPECT_TRUE(fs::is_empty(dir / "folder"));
        }
    }
}

// Two outputs into one device are fine; into one file or one pipe they would mix.
TEST(OutputPlaces, OutputsMayShareADeviceButNotAFile)
{
    const auto devices = run_marvex({"--headless", "--frames", "30", "--export-wav", "/dev/null", "--export-y4m",
                                     "/dev/null", "--save-state", "10:/dev/null", kSample});
    EXPECT_EQ(devices.status, 0) << devices.err;

    test::TempDir dir;
    fs::create_symlink("shared.out", dir / "link");
    const auto file = run_marvex({"--headless", "--export-wav", (dir / "link").string(), "--export-y4m",
                                  (dir / "shared.out").string(), kSample});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "Error: --export-wav and --export-y4m would write the same file: " +
                            (dir / "shared.out").string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "shared.out"));
}

// A write that fails during the run (a full disk) ends it with that error; the outputs that did not
// fail are finished and kept with the host frames that ran.
TEST(OutputPlaces, AnOutputThatFailsLateLeavesTheOthersWritten)
{
    test::TempDir dir;
    const auto y4m = dir / "run.y4m";
    const auto shot = dir / "shot.png";
    const auto r = run_marvex({"--headless", "--frames", "60", "--export-y4m", y4m.string(), "--save-state",
                               "30:/dev/full", "--screenshot-frames", "60", "-S", shot.string(), kSample});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: save state\n\nCaused by:\n    cannot write snapshot /dev/full: " +
                         std::string(std::strerror(ENOSPC)) + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("DONE"), std::string::npos) << "a failed run prints no summary";
    EXPECT_EQ(test::y4m_picture_count(y4m), 31u) << "host frames 0 to 30 ran";
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(dir / "run.y4m.partial"));

    const auto wav = run_marvex(
        {"--headless", "--frames", "60", "--export-wav", "/dev/full", "--export-y4m", y4m.string(), kSample});
    EXPECT_EQ(wav.status, 1);
    EXPECT_NE(wav.err.find("Error: cannot write WAV file /dev/full: " + std::string(std::strerror(ENOSPC))),
              std::string::npos)
        << wav.err;
    EXPECT_GE(test::y4m_picture_count(y4m).value_or(0), 1u);
    EXPECT_FALSE(fs::exists(dir / "run.y4m.partial"));
}

#endif

// Every output's folder is checked before the first host frame: nothing plays, nothing is written.
TEST(OutputPlaces, OutputsAreCheckedBeforeTheFirstHostFrame)
{
    test::TempDir dir;
    test::write_file(dir / "plain", std::string_view("a file, not a folder"));
    const auto missing = dir / "no such folder";
#if defined(_WIN32)
    const std::string under_a_file = std::strerror(ENOENT); // Windows takes a file on the path for a missing folder
#else
    const std::string under_a_file = std::strerror(ENOTDIR);
#endif
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        const auto out = missing / "out";
        std::vector<std::string> args = writer.args(out.string());
        args.insert(args.begin(), {"--export-wav", (dir / "kept.wav").string()});
        if (std::string(writer.name) == "--export-wav") {
            args.erase(args.begin(), args.begin() + 2); // the writer itself
        }
        const auto r = run_marvex(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "") << "no host frame ran";
        EXPECT_EQ(r.err, writer.cannot_create + out.string() + ": " + std::strerror(ENOENT) + "\n");
        EXPECT_FALSE(fs::exists(missing));
        EXPECT_FALSE(fs::exists(dir / "kept.wav"));
        EXPECT_FALSE(fs::exists(dir / "kept.wav.partial"));
    }
    // The dump folder is made first; one that cannot be made fails before the first dump is due.
    const auto dumps = dir / "plain" / "dumps";
    const auto r =
        run_marvex({"--headless", "--frames", "300", "--dump-every", "250", "--dump-dir", dumps.string(), kSample});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: cannot create " + (dumps / "frame_00000.ppm").string() + ": " + under_a_file + "\n");
}

} // namespace
} // namespace marvex
