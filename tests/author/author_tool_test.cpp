// The marvex-author executable: help, exit statuses, error reports, and nothing half-written.
#include "image/image_io.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"
#include "synthetic_images.hpp"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

namespace fs = std::filesystem;

ProcessResult run_author(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{MARVEX_AUTHOR_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv);
}

std::vector<std::string> files_in(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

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
    EXPECT_EQ(run_author({"picture", "x.png", "--quality", "101"}).status, 2);
}

class AuthorToolBuild : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(author::write_png(m_dir / "grey.png", solid_image(100, 100, 100))); }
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
    EXPECT_EQ(run.out.rfind("wrote " + (m_dir / "out.cue").string() + " and " + (m_dir / "out.bin").string(), 0), 0u)
        << run.out;
    const auto cue = read_file(m_dir / "out.cue");
    EXPECT_EQ(std::string(cue.begin(), cue.end()),
              "FILE \"out.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    EXPECT_EQ(read_file(m_dir / "out.bin").size() % 2352, 0u);
    EXPECT_EQ(files_in(m_dir.path()), (std::vector<std::string>{"disc.json", "grey.png", "out.bin", "out.cue"}));
}

// With --zip the same disc also comes as one archive, which the player loads and plays.
TEST_F(AuthorToolBuild, ZipHoldsAPlayableDisc)
{
    write_file(m_dir / "disc.json", std::string_view(R"({"items": [{"still": "grey.png", "seconds": 1}]})"));
    const ProcessResult run =
        run_author({"build", (m_dir / "disc.json").string(), "-o", (m_dir / "out.cue").string(), "--zip"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("wrote " + (m_dir / "out.zip").string()), std::string::npos) << run.out;
    const ProcessResult played = run_marvex({"--headless", "--frames", "60", (m_dir / "out.zip").string()});
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_NE(lines_of(played.out).back().find("frames=1 failed=0"), std::string::npos) << played.out;
}

// A bad script or a bad picture stops the build with the error chain, and leaves no disc files.
TEST_F(AuthorToolBuild, FailureReportsTheCauseAndWritesNothing)
{
    write_file(m_dir / "broken.png", std::string_view("\x89PNG\r\n\x1a\n not really"));
    struct Case {
        const char* script;
        std::string error;
    };
    const std::string script = (m_dir / "disc.json").string();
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
        EXPECT_EQ(run.err.substr(0, c.error.size()), c.error);
        EXPECT_EQ(files_in(m_dir.path()), (std::vector<std::string>{"broken.png", "disc.json", "grey.png"}));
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
    const ProcessResult intro = run_marvex({"--headless", "--frames", "200", cue});
    ASSERT_EQ(intro.status, 0) << intro.err;
    const auto lines = lines_of(intro.out);
    ASSERT_FALSE(lines.empty());
    const std::string& done = lines.back();
    EXPECT_EQ(done.rfind("DONE ", 0), 0u) << done;
    EXPECT_NE(done.find("failed=0"), std::string::npos) << done;
    EXPECT_NE(done.find("waiting=true"), std::string::npos) << "the menu's choice is pending: " << done;
    EXPECT_EQ(done.find("audio_samples=0 "), std::string::npos) << done;

    const ProcessResult bars = run_marvex({"--headless", "--frames", "260", "--press-at", "200:right", cue});
    ASSERT_EQ(bars.status, 0) << bars.err;
    EXPECT_NE(lines_of(bars.out).back().find("waiting=false"), std::string::npos) << bars.out;
}

} // namespace
} // namespace marvex::test
