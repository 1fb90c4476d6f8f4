// The built program with what only Windows has: drive letters and drive-relative names, names outside
// the ANSI code page, backslashes in the paths it prints, and devices that are not files. (UNC names only
// in the path helpers' tests: a share needs a server, which a test run has not.)
#include "tests/app/headless_discs.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace marvex {
namespace {

using test::run_marvex;

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path from_utf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// One picture that ends its file: a headless run shows it and stops at the end of the disc.
std::vector<std::uint8_t> one_picture_image()
{
    std::vector<test::SectorSpec> disc = test::flat_picture(10);
    disc.back().subheader.submode |= 0x80;
    return test::master_sectors(disc);
}

std::string cue_text(std::string_view track)
{
    return "FILE \"" + std::string(track) + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
}

// Writes a file, making its folders first.
void put(const std::filesystem::path& path, std::string_view text)
{
    std::filesystem::create_directories(path.parent_path());
    test::write_file(path, text);
}

void put(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    test::write_file(path, bytes);
}

bool played_the_picture(const test::ProcessResult& r)
{
    return r.status == 0 && r.out.find("DONE frames=1 ") != std::string::npos;
}

TEST(WindowsPaths, DrivePathsWithEitherSeparatorLoadAndShowWithBackslashes)
{
    const test::TempDir dir;
    put(dir / "disc.bin", one_picture_image());
    const std::string windows = utf8(dir.path()); // C:\users\...
    ASSERT_EQ(windows.substr(1, 2), ":\\");
    std::string forward = windows;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    for (const std::string& folder : {windows, forward}) {
        SCOPED_TRACE(folder);
        const auto r = run_marvex({"--headless", folder + "/disc.bin"});
        EXPECT_TRUE(played_the_picture(r)) << r.err;
        const auto missing = run_marvex({folder + "/missing.cue"});
        EXPECT_EQ(missing.err, "Error: disc not found: " + windows + "\\missing.cue\n");
    }
}

TEST(WindowsPaths, DriveRelativeNamesLoadFromTheDrivesCurrentFolder)
{
    const test::TempDir dir;
    put(dir / "disc.bin", one_picture_image());
    put(dir / "tracks" / "track.bin", one_picture_image());
    const std::string drive = utf8(dir.path().root_name()); // "C:"
    put(dir / "sheet.cue", cue_text(drive + "tracks\\track.bin"));
    for (const std::string& name : {drive + "disc.bin", drive + "sheet.cue"}) {
        SCOPED_TRACE(name);
        const auto r = run_marvex({"--headless", name}, {}, utf8(dir.path()));
        EXPECT_TRUE(played_the_picture(r)) << r.err;
    }
}

TEST(WindowsPaths, SheetsNameTheirTracksByDrivePaths)
{
    const test::TempDir dir;
    put(dir / "elsewhere" / "track.bin", one_picture_image());
    put(dir / "sheet.cue", cue_text(utf8(dir / "elsewhere" / "track.bin")));
    const auto r = run_marvex({"--headless", utf8(dir / "sheet.cue")});
    EXPECT_TRUE(played_the_picture(r)) << r.err;
}

TEST(WindowsPaths, WideNamesLoadDumpAndExport)
{
    const test::TempDir dir;
    // Outside every ANSI code page: the names reach the program only through the wide command line.
    const std::filesystem::path folder = dir.path() / from_utf8("Zoë") / from_utf8("Ça va ディスク");
    put(folder / from_utf8("ディスク ♪.bin"), one_picture_image());
    put(folder / from_utf8("Ça va ♪.cue"), cue_text("ディスク ♪.bin"));
    const std::filesystem::path dumps = folder / from_utf8("images ♪");
    const std::filesystem::path wav = folder / from_utf8("son ♪.wav");
    const auto r = run_marvex({"--headless", "--dump-every", "1", "--dump-dir", utf8(dumps), "--export-wav", utf8(wav),
                               utf8(folder / from_utf8("Ça va ♪.cue"))});
    EXPECT_TRUE(played_the_picture(r)) << r.err;
    EXPECT_NE(r.out.find("wrote " + utf8(dumps / "frame_00000.ppm") + "\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dumps / "frame_00000.ppm"));
    EXPECT_TRUE(std::filesystem::exists(wav));
}

TEST(WindowsPaths, PrintedPathsUseBackslashes)
{
    const test::TempDir dir;
    put(dir / "disc.bin", one_picture_image());
    const auto r =
        run_marvex({"--headless", "--dump-every", "1", "--dump-dir", "out/frames", "disc.bin"}, {}, utf8(dir.path()));
    EXPECT_TRUE(played_the_picture(r)) << r.err;
    EXPECT_NE(r.out.find("wrote out\\frames\\frame_00000.ppm\n"), std::string::npos) << r.out;
}

TEST(WindowsPaths, DevicesAreNotReadAsDiscs)
{
    // Also with an extension, in any case, and by the device namespace's own name; the console too,
    // which a test run has none of, so that opening it fails before it could be asked its type.
    for (const std::string device : {"NUL", "nul.bin", "\\\\.\\NUL", "CON", "con.cue", "CONIN$"}) {
        SCOPED_TRACE(device);
        const auto r = run_marvex({"--headless", device});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: load disc\n\nCaused by:\n    io: not a regular file: " + device + "\n");
    }
}

// As outputs, devices are written directly: NUL takes every export, the screenshot and a state,
// and no temporary file appears beside anything.
TEST(WindowsPaths, DevicesTakeOutputs)
{
    test::TempDir dir;
    test::write_file(dir / "one.bin", one_picture_image());
    const auto r = run_marvex({"--headless", "--frames", "20", "--export-wav", "NUL", "--export-y4m", "nul",
                               "--save-state", "0:NUL", "one.bin"},
                              {}, utf8(dir.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    const auto shot = run_marvex({"-S", "NUL", "one.bin"}, {}, utf8(dir.path()));
    EXPECT_EQ(shot.status, 0) << shot.err;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "one.bin");
    }
}

} // namespace
} // namespace marvex
