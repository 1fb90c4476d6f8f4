// Which two paths name one file.
#include "core/files/file_identity.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace marvex {
namespace {

namespace fs = std::filesystem;

TEST(SameFile, ByIdentityOrByAbsolutePath)
{
    test::TempDir dir;
    const test::ScopedCurrentDir current(dir.path());
    test::write_file("disc.bin", std::string_view("disc"));
    test::write_file("other.bin", std::string_view("disc"));
    fs::create_directory("sub");
    fs::create_hard_link("disc.bin", "hard.bin");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    std::vector<Case> cases = {
        {"disc.bin", "disc.bin", true},        {"./disc.bin", "disc.bin", true}, {"sub/../disc.bin", "disc.bin", true},
        {"hard.bin", "disc.bin", true},        {"other.bin", "disc.bin", false}, // same content, another file
        {"new.wav", "new.wav", true},                                            // neither exists yet
        {"./sub/../new.wav", "new.wav", true}, {"new.wav", "new.y4m", false},    {"new.wav", "disc.bin", false},
    };
#if defined(_WIN32)
    // One file: Windows names do not differ by letter case.
    cases.push_back({"DISC.BIN", "disc.bin", true});
    cases.push_back({"NEW.WAV", "new.wav", true});
#else
    // Symbolic links, which Windows lets few users make.
    fs::create_directory_symlink("sub", "link");
    fs::create_symlink("disc.bin", "soft.bin");
    fs::create_symlink("nowhere.bin", "dangling.bin");
    cases.push_back({"soft.bin", "disc.bin", true});
    cases.push_back({"link/new.wav", "sub/new.wav", true});  // through a linked folder
    cases.push_back({"dangling.bin", "nowhere.bin", false}); // replacing the link leaves its target alone
    cases.push_back({"NEW.WAV", "new.wav", false});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(same_file(c.a, c.b), c.same);
        EXPECT_EQ(same_file(c.b, c.a), c.same);
        EXPECT_EQ(same_file(fs::absolute(c.a), c.b), c.same);
    }
}

// Each output in turn, against the inputs first and then the earlier outputs; outputs that may share
// a file (two devices) are let through.
TEST(FileClash, FindsTheFirstOutputThatIsAnInputOrAnEarlierOutput)
{
    test::TempDir dir;
    const test::ScopedCurrentDir current(dir.path());
    test::write_file("disc.bin", std::string_view("disc"));
    const std::vector<fs::path> inputs{"script.json", "disc.bin"};
    struct Case {
        std::vector<fs::path> outputs;
        std::optional<FileClash> clash;
    };
    const std::vector<Case> cases = {
        {{"a.wav", "b.y4m"}, std::nullopt},
        {{"a.wav", "./disc.bin"}, FileClash{1, 1, 0}},
        {{"a.wav", "b.y4m", "sub/../a.wav"}, FileClash{2, std::nullopt, 0}},
        {{"a.wav", "b.y4m", "b.y4m", "disc.bin"}, FileClash{2, std::nullopt, 1}}, // the first one found
        {{"script.json"}, FileClash{0, 0, 0}},                                    // an input that does not exist yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputs.back().string());
        const auto clash = find_file_clash(c.outputs, inputs);
        ASSERT_EQ(clash.has_value(), c.clash.has_value());
        if (clash) {
            EXPECT_EQ(clash->output, c.clash->output);
            EXPECT_EQ(clash->input, c.clash->input);
            EXPECT_EQ(clash->earlier_output, c.clash->earlier_output);
        }
    }
    const std::vector<fs::path> shared{"tty", "x.wav", "tty"};
    const auto devices = [](std::size_t a, std::size_t b) { return a != 1 && b != 1; };
    EXPECT_FALSE(find_file_clash(shared, {}, devices).has_value());
    EXPECT_TRUE(find_file_clash(shared, {}).has_value());
}

} // namespace
} // namespace marvex
