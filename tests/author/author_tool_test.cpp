// The marvex-author executable: help, exit statuses, error reports, and nothing half-written.
#include "author/audio/wav.hpp"
#include "author/image/image_io.hpp"
#include "core/common/path_names.hpp"
#include "tests/author/synthetic_images.hpp"
#include "tests/support/fifo_reader.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/shown_paths.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace marvex::test {
namespace {

namespace fs = std::filesystem;

// Runs the author program with the given arguments and returns its exit status, standard output
// and error text. The tests that need the program to work inside a certain folder call run_process
// themselves, with that folder as its third argument.
ProcessResult run_author(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{MARVEX_AUTHOR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv);
}

// The names directly inside a folder, without their paths. They are sorted because directory
// iteration has no fixed order and callers compare the result with a literal list. Subfolders are
// listed by name but not entered.
std::vector<std::string> files_in(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A wrong command line must exit with 2, which keeps it apart from the 1 that the later tests
// expect when a valid command fails at its work.
TEST(AuthorTool, HelpAndCommandLineErrors)
{
    const ProcessResult help = run_author({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"build", "demo", "picture", "sound", "compare"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
    const ProcessResult build_help = run_author({"build", "--help"});
    EXPECT_EQ(build_help.status, 0);
    EXPECT_NE(build_help.out.find("\"choice\""), std::string::npos) << "the script format is described";
    EXPECT_EQ(run_author({}).status, 2);
    EXPECT_EQ(run_author({"build"}).status, 2);
    // No x.png is made for these two runs. Status 2 shows that the option's value is what gets
    // rejected: 101 as a quality, cover as a fit.
    EXPECT_EQ(run_author({"picture", "x.png", "--quality", "101"}).status, 2);
    EXPECT_EQ(run_author({"picture", "x.png", "--fit", "cover"}).status, 2);
}

// Gives each test a folder of its own that holds grey.png, the picture the scripts name. A failed
// assertion in SetUp keeps the test body from running, so no test goes on without the picture.
class AuthorToolBuild : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(author::write_png(m_dir / "grey.png", solid_image(100, 100, 100))); }
    // Writes the script as disc.json and builds it to out.cue in the same folder. Each call
    // replaces the previous script, so one test can try several. The result is returned unchecked
    // because some callers expect a failure.
    ProcessResult build(const std::string& script)
    {
        write_file(m_dir / "disc.json", std::string_view(script));
        return run_author({"build", (m_dir / "disc.json").string(), "-o", (m_dir / "out.cue").string()});
    }
    TempDir m_dir;
};

TEST_F(AuthorToolBuild, WritesTheCueSheetAndImage)
{
    const ProcessResult run =
        build(R"({"items": [{"label": "a"}, {"still": "grey.png", "seconds": 1}, {"loop": "a"}]})");
    ASSERT_EQ(run.status, 0) << run.err;
    // Searching backwards from position 0 can only match at position 0, so this asks whether the
    // output starts with the text. Only the .cue path was given; the .bin path is derived from it.
    EXPECT_EQ(run.out.rfind("wrote " + (m_dir / "out.cue").string() + " and " + (m_dir / "out.bin").string(), 0), 0u)
        << run.out;
    const auto cue = read_file(m_dir / "out.cue");
    // The sheet names the image by its bare file name, although the output was given with its
    // folder.
    EXPECT_EQ(std::string(cue.begin(), cue.end()),
              "FILE \"out.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    // The sheet declares sectors of 2352 bytes, so the image must be a whole number of them.
    EXPECT_EQ(read_file(m_dir / "out.bin").size() % 2352, 0u);
    // The complete list also shows that no temporary file stays behind after a successful build.
    EXPECT_EQ(files_in(m_dir.path()), (std::vector<std::string>{"disc.json", "grey.png", "out.bin", "out.cue"}));
}

// With --zip the same disc also comes as one archive, which the player loads and plays.
TEST_F(AuthorToolBuild, ZipHoldsAPlayableDisc)
{
    // The script is written here because build() has no way to pass --zip.
    write_file(m_dir / "disc.json", std::string_view(R"({"items": [{"still": "grey.png", "seconds": 1}]})"));
    const ProcessResult run =
        run_author({"build", (m_dir / "disc.json").string(), "-o", (m_dir / "out.cue").string(), "--zip"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote " + (m_dir / "out.zip").string()), std::string::npos) << run.out;
    const ProcessResult played = run_marvex({"--headless", "--frames", "60", (m_dir / "out.zip").string()});
    ASSERT_EQ(played.status, 0) << played.err;
    // The script has a single still, so the summary on the last line counts one frame although the
    // player was asked to run for 60.
    EXPECT_NE(lines_of(played.out).back().find("frames=1 failed=0"), std::string::npos) << played.out;
}

// A bad script or a bad picture stops the build with the error chain, and leaves no disc files.
TEST_F(AuthorToolBuild, FailureReportsTheCauseAndWritesNothing)
{
    // The file starts with the PNG signature but has plain text where the first chunk should be,
    // so its first bytes look right and only decoding can fail.
    write_file(m_dir / "broken.png", std::string_view("\x89PNG\r\n\x1a\n not really"));
    struct Case {
        const char* script;
        std::string error;
    };
    const std::string script = (m_dir / "disc.json").string();
    // Item numbers count from 0, so /items/1/jump is the jump in the second item. The unfinished
    // script is 11 characters long, which puts the unexpected end of input at column 12.
    const Case cases[] = {
        {R"({"items": [{"label": "a"}, {"jump": "nowhere"}]})",
         "Error: failed to read disc script\n\nCaused by:\n    " + script + ": /items/1/jump: unknown label nowhere\n"},
        {R"({"items": [)", "Error: failed to read disc script\n\nCaused by:\n    " + script +
                               ": line 1, column 12: syntax error while parsing value - unexpected end of input; "
                               "expected '[', '{', or a literal\n"},
        {R"({"items": [{"still": "broken.png"}]})", "Error: failed to master disc\n\nCaused by:\n    " + script +
                                                        ": /items/0: " + (m_dir / "broken.png").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ProcessResult run = build(c.script);
        EXPECT_EQ(run.status, 1);
        // Only the start is compared, because the last case leaves out the decoder's own message
        // after the picture's path. An error text shorter than expected is taken whole and fails
        // the comparison.
        EXPECT_EQ(run.err.substr(0, c.error.size()), c.error);
        // Checked after each script, so a leftover is reported under the case that made it.
        EXPECT_EQ(files_in(m_dir.path()), (std::vector<std::string>{"broken.png", "disc.json", "grey.png"}));
    }
}

// The bytes of every file under a folder, by path relative to it (a symbolic link by its target).
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    // By default this iterator does not enter symbolic links to folders. The tests below make
    // links that point back to the folder being listed, and following them would lead round in
    // circles.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            const auto bytes = read_file(entry.path());
            files[name] = std::string(bytes.begin(), bytes.end());
        } else {
            // Folders are recorded too, so a new one shows up even when it is empty.
            files[name] = "folder";
        }
    }
    return files;
}

// An output that is one of the build's inputs, or two outputs that are one file, stop the build
// before anything is written; paths are compared as files, whatever their spelling.
TEST_F(AuthorToolBuild, RefusesOutputsThatOverwriteInputsOrEachOther)
{
    const fs::path dir = m_dir.path();
    // The second still and its sound are named like disc outputs, so that the .bin and .zip names
    // derived from a harmless-looking .cue can collide with them.
    write_file(dir / "disc.json",
               std::string_view(R"({"items": [{"still": "grey.png"}, {"still": "art.bin", "audio": "tune.zip"}]})"));
    fs::copy_file(dir / "grey.png", dir / "art.bin");
    // A real sound, so that nothing but the check stops the build.
    write_file(dir / "tune.zip", author::wav_bytes({37800, 1, std::vector<std::int16_t>(3780, 1000)}));
    // The folder has to exist for the sub/../disc.json spelling to lead anywhere on a POSIX
    // system.
    fs::create_directory(dir / "sub");
    const std::string d = path_utf8(dir);
    struct Case {
        std::vector<std::string> args; // after "build disc.json", run in the folder
        std::string cause;
    };
    // The message names the output that collides, not always the one typed: -o art.cue derives
    // art.bin, which is the picture. With -o out.bin the sheet itself takes the name that the
    // image would get.
    std::vector<Case> cases = {
        {{"-o", "disc.json"}, "disc.json: the .cue would overwrite the disc script disc.json"},
        {{"-o", "./disc.json"}, "./disc.json: the .cue would overwrite the disc script disc.json"},
        {{"-o", d + "/sub/../disc.json"}, d + "/sub/../disc.json: the .cue would overwrite the disc script disc.json"},
        {{"-o", "grey.png"}, "grey.png: the .cue would overwrite the picture grey.png"},
        {{"-o", "art.cue"}, "art.bin: the .bin would overwrite the picture art.bin"},
        {{"-o", "tune.cue", "--zip"}, "tune.zip: the .zip would overwrite the sound tune.zip"},
        {{"-o", "out.bin"}, "out.bin: the .bin would overwrite the .cue out.bin"},
        {{"-o", "out.zip", "--zip"}, "out.zip: the .zip would overwrite the .cue out.zip"},
    };
#if !defined(_WIN32)
    // Symbolic links, which Windows lets few users make.
    fs::create_symlink(dir / "disc.json", dir / "link.cue");
    // This link leads back to the parent folder, so sub/up/disc.json is disc.json itself. Tidying
    // the path as text would not reveal that; the link has to be resolved.
    fs::create_directory_symlink(dir, dir / "sub" / "up");
    cases.push_back({{"-o", "link.cue"}, "link.cue: the .cue would overwrite the disc script disc.json"});
    cases.push_back(
        {{"-o", "sub/up/disc.json"}, "sub/up/disc.json: the .cue would overwrite the disc script disc.json"});
#endif
    // Taken once for all the cases, since none of them may change anything. A stray write would
    // also show in the cases after it.
    const auto before = snapshot(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        std::vector<std::string> argv{MARVEX_AUTHOR_BINARY, "build", "disc.json"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The program runs inside the folder, so the relative names in the arguments mean the
        // files made above.
        const ProcessResult run = run_process(argv, {}, d);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Error: failed to write disc\n\nCaused by:\n    " + shown_paths(c.cause) + "\n");
        // A refused build must not have announced any file as written.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(dir), before);
    }
}

// The picture and sound commands refuse the same way: an output that is the input, or another output.
TEST(AuthorTool, EncodeCommandsRefuseOutputsThatOverwriteInputsOrEachOther)
{
    TempDir dir;
    ASSERT_TRUE(author::write_png(dir / "grey.png", solid_image(100, 100, 100)));
    write_file(dir / "tune.wav", author::wav_bytes({37800, 1, std::vector<std::int16_t>(3780, 1000)}));
    struct Case {
        std::vector<std::string> args;
        std::string cause;
    };
    // When two outputs collide, the message blames the later one in the order packet, decoded
    // picture, source picture. Here a.pkt and b.ppm do not exist yet, so the clash must be found
    // without a file to look at.
    std::vector<Case> cases = {
        {{"picture", "grey.png", "-o", "grey.png"}, "grey.png: the packet would overwrite the picture grey.png"},
        {{"picture", "grey.png", "--decoded", "./grey.png"},
         "./grey.png: the decoded picture would overwrite the picture grey.png"},
        {{"picture", "grey.png", "-o", "a.pkt", "--source", "./a.pkt"},
         "./a.pkt: the source picture would overwrite the packet a.pkt"},
        {{"picture", "grey.png", "--decoded", "b.ppm", "--source", "b.ppm"},
         "b.ppm: the source picture would overwrite the decoded picture b.ppm"},
        {{"sound", "tune.wav", "--decoded", "tune.wav"},
         "tune.wav: the decoded sound would overwrite the sound tune.wav"},
    };
#if !defined(_WIN32)
    // Through this link up/c.pkt and c.pkt are one file that does not exist yet, so the folder
    // part of the path has to be resolved to see the clash.
    fs::create_directory_symlink(dir.path(), dir / "up");
    cases.push_back({{"picture", "grey.png", "-o", "up/c.pkt", "--decoded", "c.pkt"},
                     "c.pkt: the decoded picture would overwrite the packet up/c.pkt"});
#endif
    const auto before = snapshot(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        std::vector<std::string> argv{MARVEX_AUTHOR_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult run = run_process(argv, {}, path_utf8(dir.path()));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Error: failed to write output\n\nCaused by:\n    " + shown_paths(c.cause) + "\n");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

#if !defined(_WIN32)
// The sheet written through a link lands at the link's target (the link stays); written to a FIFO,
// it goes straight to the program reading it. The image is named after the path as given.
TEST_F(AuthorToolBuild, SheetFollowsALinkAndFeedsAPipe)
{
    const fs::path dir = m_dir.path();
    write_file(dir / "disc.json", std::string_view(R"({"items": [{"still": "grey.png"}]})"));
    fs::create_directory(dir / "real");
    // The link's target is relative to the link's own folder and does not exist yet, so the build
    // has to create it through the link.
    fs::create_symlink("real/disc.cue", dir / "link.cue");
    const ProcessResult linked = run_author({"build", (dir / "disc.json").string(), "-o", (dir / "link.cue").string()});
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(fs::read_symlink(dir / "link.cue"), "real/disc.cue");
    const auto sheet = read_file(dir / "real" / "disc.cue");
    EXPECT_EQ(std::string(sheet.begin(), sheet.end()),
              "FILE \"link.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "link.bin"));
    // The image lies beside the link and not beside real/disc.cue, so the player has to look for
    // it next to the path it was given.
    EXPECT_EQ(run_marvex({"--headless", "--frames", "10", (dir / "link.cue").string()}).status, 0);

    // The reader must be there before the build starts, because opening a FIFO for writing
    // normally waits until someone opens it for reading.
    FifoReader reader(dir / "pipe.cue");
    const ProcessResult piped = run_author({"build", (dir / "disc.json").string(), "-o", (dir / "pipe.cue").string()});
    EXPECT_EQ(piped.status, 0) << piped.err;
    const auto read = reader.finish();
    EXPECT_EQ(std::string(read.begin(), read.end()),
              "FILE \"pipe.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    // Writing a temporary file and renaming it over the output would have put a regular file in
    // the pipe's place.
    EXPECT_EQ(fs::status(dir / "pipe.cue").type(), fs::file_type::fifo);
    // Both builds use the same script, so their images must be equal byte for byte, whatever kind
    // of file the sheet went to.
    EXPECT_EQ(read_file(dir / "pipe.bin"), read_file(dir / "link.bin"));
}
#endif

// A folder in the place of an output is refused, with the system's cause, before anything is
// written: no output and no temporary file appears, and the folder stays.
TEST_F(AuthorToolBuild, FolderInAnOutputsPlaceIsRefusedBeforeWriting)
{
    const fs::path dir = m_dir.path();
    // Every run asks for --zip, so all three names are outputs each time and just one of them is
    // blocked.
    for (const char* blocked : {"out.bin", "out.cue", "out.zip"}) {
        SCOPED_TRACE(blocked);
        fs::create_directory(dir / blocked);
        write_file(dir / "disc.json", std::string_view(R"({"items": [{"still": "grey.png"}]})"));
        // Taken anew in each round, because the blocking folder has a different name each time.
        const auto before = snapshot(dir);
        const ProcessResult run =
            run_author({"build", (dir / "disc.json").string(), "-o", (dir / "out.cue").string(), "--zip"});
        EXPECT_EQ(run.status, 1);
        // The cause is the system's own text for EISDIR, so the test does not depend on its
        // wording.
        EXPECT_EQ(run.err, "Error: failed to write disc\n\nCaused by:\n    " + (dir / blocked).string() +
                               ": cannot create: " + std::strerror(EISDIR) + "\n");
        EXPECT_EQ(snapshot(dir), before);
        EXPECT_TRUE(fs::is_directory(dir / blocked));
        // Clears the way, so that the next round meets only its own obstacle.
        fs::remove_all(dir / blocked);
    }
}

} // namespace
} // namespace marvex::test

namespace marvex::test {
namespace {

// The demo disc as the build makes it: it plays its intro with sound, reaches the menu, and a
// press of right there shows the bars sequence.
TEST(AuthorTool, DemoDiscPlays)
{
    TempDir dir;
    const ProcessResult made = run_author({"demo", dir.path().string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string cue = (dir / "demo.cue").string();
    // The summary checks below expect the menu to be waiting for a choice once these 200 frames
    // have run.
    const ProcessResult intro = run_marvex({"--headless", "--frames", "200", cue});
    ASSERT_EQ(intro.status, 0) << intro.err;
    const auto lines = lines_of(intro.out);
    // Stops the test here if there is no output, since taking the last line of an empty list is
    // undefined.
    ASSERT_FALSE(lines.empty());
    const std::string& done = lines.back();
    EXPECT_EQ(done.rfind("DONE ", 0), 0u) << done;
    EXPECT_NE(done.find("failed=0"), std::string::npos) << done;
    EXPECT_NE(done.find("waiting=true"), std::string::npos) << "the menu's choice is pending: " << done;
    // The test fails if the count is zero; the exact number of samples is left open.
    EXPECT_EQ(done.find("audio_samples=0 "), std::string::npos) << done;

    // A fresh run from the start of the disc. The press comes at frame 200, where the first run
    // ended with the menu waiting, and 60 more frames let it take effect.
    const ProcessResult bars = run_marvex({"--headless", "--frames", "260", "--press-at", "200:right", cue});
    ASSERT_EQ(bars.status, 0) << bars.err;
    EXPECT_NE(lines_of(bars.out).back().find("waiting=false"), std::string::npos) << bars.out;
}

} // namespace
} // namespace marvex::test
