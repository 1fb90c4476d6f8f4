// The path helpers on the paths each system has: extensions behind drive letters and UNC names, UTF-8
// text to paths and back, the displayed separators, and a sheet's FILE names with drive letters.
#include "core/common/path_names.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace marvex {
namespace {

TEST(PathNames, ExtensionsOfWindowsPaths)
{
    struct Case {
        const char* path;
        std::optional<std::string> windows; // read with both separators
        std::optional<std::string> posix;   // read with slashes alone
    };
    const Case cases[] = {
        {"C:\\discs\\Game.CUE", "cue", "cue"},         {"C:Game.Zip", "zip", "zip"},
        {"\\\\server\\share\\disc.BIN", "bin", "bin"}, {"C:\\discs.d\\game", std::nullopt, "d\\game"},
        {"\\\\server\\share.x\\", "x", "x\\"},         {"C:\\discs\\..", std::nullopt, ""},
        {"C:/discs/Game.iso/", "iso", "iso"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lowered_extension(c.path, Separators::SlashAndBackslash), c.windows);
        EXPECT_EQ(lowered_extension(c.path, Separators::Slash), c.posix);
    }
}

TEST(PathNames, Utf8TextNamesTheSamePathBothWays)
{
    for (const std::string text : {"plain.cue", "Zoë/Ça va.cue", "ディスク ♪/disc.bin", "C:\\Users\\Zoë\\x.cue"}) {
        SCOPED_TRACE(text);
        const std::filesystem::path path = path_from_utf8(text);
        EXPECT_EQ(path_utf8(path), text);
        const std::u8string u8 = path.u8string();
        EXPECT_EQ(std::string(u8.begin(), u8.end()), text);
    }
}

TEST(PathNames, DisplayedSeparatorsFollowTheSystem)
{
    const std::filesystem::path path = path_from_utf8("out/frames") / "frame_00000.ppm";
#if defined(_WIN32)
    EXPECT_EQ(display_path(path), "out\\frames\\frame_00000.ppm");
    EXPECT_EQ(display_path(path_from_utf8("C:/discs\\Zoë/x.cue")), "C:\\discs\\Zoë\\x.cue");
#else
    EXPECT_EQ(display_path(path), "out/frames/frame_00000.ppm");
    EXPECT_EQ(display_path(path_from_utf8("discs\\Zoë/x.cue")), "discs\\Zoë/x.cue");
#endif
}

TEST(PathNames, TrackFilesNamedWithBackslashesAndWideNames)
{
    const test::TempDir dir;
    std::filesystem::create_directories(dir.path() / path_from_utf8("Ça va"));
    test::write_file(dir.path() / path_from_utf8("Ça va") / path_from_utf8("Piste ♪.bin"), std::string_view("x"));
    // Letter case is ignored for ASCII letters only.
    const std::optional<std::filesystem::path> found = find_track_file(dir.path(), "Ça VA\\piste ♪.BIN");
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(std::filesystem::exists(*found));
#if !defined(_WIN32)
    // Windows finds the file by the name as written: its own lookup ignores letter case.
    EXPECT_EQ(path_utf8(found->filename()), "Piste ♪.bin");
#endif
#if defined(_WIN32)
    // An absolute name with its drive, and one relative to the drive's folder, which for a sheet means
    // the sheet's folder.
    const std::string drive = path_utf8(dir.path().root_name());
    const std::string folder = path_utf8(dir.path() / path_from_utf8("Ça va"));
    for (const std::string& name : {folder + "\\Piste ♪.bin", drive + "Ça va\\Piste ♪.bin"}) {
        SCOPED_TRACE(name);
        const std::optional<std::filesystem::path> by_drive = find_track_file(dir.path(), name);
        ASSERT_TRUE(by_drive.has_value());
        EXPECT_TRUE(std::filesystem::exists(*by_drive));
    }
#endif
}

} // namespace
} // namespace marvex
