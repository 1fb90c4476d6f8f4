// The files of a headless run end to end: outputs that would overwrite each other or the disc are
// refused before anything is written, and SIGINT or SIGTERM ends a run with complete files.
#include "tests/app/headless_discs.hpp"
#include "tests/support/export_files.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/shown_paths.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <map>

namespace marvex {
namespace {

namespace fs = std::filesystem;
using test::run_marvex;

// Every file under `root` with its bytes.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& root)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        files[name] = entry.is_regular_file() ? test::read_file(entry.path()) : std::vector<std::uint8_t>{};
    }
    return files;
}

std::vector<test::SectorSpec> one_picture()
{
    std::vector<test::SectorSpec> disc = test::flat_picture(10);
    disc.push_back(test::end_of_file_sector());
    return disc;
}

// The track "TRACKS\DISC_01.BIN" of win.cue as the loader finds it: under that name on Windows,
// whose file names do not differ by letter case, and by a search of its folder elsewhere.
#if defined(_WIN32)
constexpr const char* kFoundTrack = "TRACKS/DISC_01.BIN";
#else
constexpr const char* kFoundTrack = "tracks/Disc_01.bin";
#endif

TEST(RunFilesEndToEnd, OutputsThatClashAreRefusedBeforeAnythingIsWritten)
{
    test::TempDir dir;
    const std::vector<test::TrackSpec> tracks{{1, one_picture()}, {2, one_picture()}};
    test::write_cue_disc(dir, tracks); // disc.cue, disc_01.bin, disc_02.bin
    test::write_raw_disc(dir, one_picture(), "raw.bin");
    test::write_zip(dir / "disc.zip", {test::stored_member("game.bin", test::read_file(dir / "raw.bin"))});
    fs::create_directory(dir / "tracks");
    fs::copy_file(dir / "raw.bin", dir / "tracks" / "Disc_01.bin");
    test::write_file(dir / "win.cue", "FILE \"TRACKS\\DISC_01.BIN\" BINARY\n  TRACK 01 MODE2/2352\n");
    fs::create_hard_link(dir / "disc_01.bin", dir / "hard.wav");
    fs::create_directory(dir / "out");

    struct Case {
        const char* name;
        std::vector<std::string> args; // run in the fixture folder
        std::string error;
    };
    const Case cases[] = {
        {"two exports",
         {"--headless", "--export-wav", "same.out", "--export-y4m", "same.out", "disc.cue"},
         "--export-wav and --export-y4m would write the same file: same.out"},
        {"an export over a track",
         {"--headless", "--export-wav", "disc_02.bin", "disc.cue"},
         "--export-wav would overwrite a file that the run reads: disc_02.bin"},
        {"the screenshot over the sheet",
         {"-S", "disc.cue", "disc.cue"},
         "--screenshot would overwrite a file that the run reads: disc.cue"},
        {"an export over a raw image by another name",
         {"--headless", "--export-y4m", "out/../raw.bin", "raw.bin"},
         "--export-y4m would overwrite a file that the run reads: raw.bin"},
        {"an export over the archive",
         {"--headless", "--export-wav", "./disc.zip", "disc.zip"},
         "--export-wav would overwrite a file that the run reads: disc.zip"},
        {"an export hard-linked to a track",
         {"--headless", "--export-wav", "hard.wav", "disc.cue"},
         "--export-wav would overwrite a file that the run reads: disc_01.bin"},
        {"a track found as Windows would",
         {"--headless", "--export-y4m", "tracks/Disc_01.bin", "win.cue"},
         std::string("--export-y4m would overwrite a file that the run reads: ") + kFoundTrack},
        {"the screenshot over an export's temporary file",
         {"-S", "a.partial", "--export-wav", "a", "raw.bin"},
         "--export-wav and --screenshot would write the same file: a.partial"},
        {"the screenshot over a dump",
         {"-S", "out/frame_00000.ppm", "--dump-every", "1", "--dump-dir", "out", "raw.bin"},
         "--screenshot and --dump-dir would write the same file: out/frame_00000.ppm"},
    };
    const auto before = snapshot(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_marvex(c.args, {}, dir.path().string());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: " + test::shown_paths(c.error) + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(snapshot(dir.path()) == before) << "the run wrote or changed a file";
    }
}

#if !defined(_WIN32) // POSIX signals; Windows has console control events instead

// A loop without end: a picture, a sound sector and 17 blank sectors, then a jump back to the
// start. Without buttons it plays until it is stopped.
std::vector<test::SectorSpec> endless_loop()
{
    std::vector<test::SectorSpec> disc = test::flat_picture(10);
    disc.push_back(test::constant_sound(3));
    disc.resize(20, test::blank_sector());
    disc.push_back(test::command_sector(0x40, test::msf_for(0)));
    return disc;
}

TEST(RunFilesEndToEnd, SignalsEndTheRunWithCompleteFiles)
{
    struct Case {
        int signal;
        const char* name;
        int status;
    };
    const Case cases[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto disc = test::write_raw_disc(dir, endless_loop());
        const auto wav = dir / "run.wav";
        const auto y4m = dir / "run.y4m";
        test::StartedProcess run({MARVEX_BINARY, "--headless", "--frames", "4000000000", "--export-wav", wav.string(),
                                  "--export-y4m", y4m.string(), disc.string()});
        // Host frame 30 has run once its progress line is out.
        for (std::optional<std::string> line; (line = run.read_line());) {
            if (line->starts_with("host_frame=30 ")) {
                break;
            }
        }
        run.send_signal(c.signal);
        const auto r = run.finish();
        EXPECT_EQ(r.status, c.status) << r.err;
        const auto lines = test::lines_of(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().starts_with("DONE frames=")) << lines.back();

        // "[time warning marvex] stop=SIGINT at host_frame N": N host frames ran and were written.
        const std::string stop = std::string("stop=") + c.name + " at host_frame ";
        const std::size_t at = r.err.find(stop);
        ASSERT_NE(at, std::string::npos) << r.err;
        const std::uint64_t ran = std::stoull(r.err.substr(at + stop.size()));
        EXPECT_GE(ran, 31u);
        EXPECT_EQ(test::y4m_picture_count(y4m), ran);
        const auto wav_values = static_cast<std::int64_t>(test::read_wav_values(wav).size());
        EXPECT_LE(std::llabs(wav_values - static_cast<std::int64_t>(ran * 2940)), 44100 / 4 * 2);
        EXPECT_FALSE(fs::exists(dir / "run.wav.partial"));
        EXPECT_FALSE(fs::exists(dir / "run.y4m.partial"));
    }
}

#endif

} // namespace
} // namespace marvex
