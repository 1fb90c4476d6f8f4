// Which two paths name one file.
#include "core/files/file_identity.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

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

} // namespace
} // namespace marvex
