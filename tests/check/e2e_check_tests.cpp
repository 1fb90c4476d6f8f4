// `marvex --check` run whole: the report's text and JSON, the exit statuses (clean, damaged, not
// matching the DAT, errors) and the command line's rules.
#include "core/check/file_hashes.hpp"
#include "core/common/path_names.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marvex {
namespace {

using test::run_marvex;
using test::TempDir;

// Each byte gives two lower-case digits with its leading zero kept, so 0x0a is "0a". The report,
// the JSON and the DAT texts are all compared in this form.
std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += fmt::format("{:02x}", byte);
    }
    return text;
}

// Ten sectors: pictures with a sound sector every third.
std::vector<test::SectorSpec> sectors()
{
    std::vector<test::SectorSpec> list;
    for (std::size_t i = 0; i < 10; ++i) {
        std::vector<std::uint8_t> payload(100, static_cast<std::uint8_t>(i));
        // The remainder 2 falls on sectors 2, 5 and 8, which gives the 3 Form 2 and 7 Form 1
        // sectors that the reports below count. The damage offsets in the tests rest on this
        // layout too: moving a sound sector changes which checks a flipped byte fails.
        list.push_back(i % 3 == 2 ? test::sound_sector(payload, 1) : test::picture_data_sector(payload));
    }
    return list;
}

// A one-track disc "disc.cue" with "disc_01.bin"; `damage` changes the track file's bytes first.
std::filesystem::path write_disc(const TempDir& dir, const std::function<void(std::vector<std::uint8_t>&)>& damage = {})
{
    const std::vector<test::TrackSpec> tracks = {{1, sectors()}};
    const auto sheet = test::write_cue_disc(dir, tracks);
    // The default argument is an empty std::function, which tests false here; calling it would
    // throw. A clean disc keeps its file as written.
    if (damage) {
        // The bytes change only after mastering, so the EDC and parity in the file are still those
        // of the undamaged sectors and the change shows up as a failure.
        std::vector<std::uint8_t> bytes = test::read_file(dir / "disc_01.bin");
        damage(bytes);
        test::write_file(dir / "disc_01.bin", bytes);
    }
    return sheet;
}

// Builds the report's expected hash block from the file as it is on disk at the call, so call it
// after any damage. The hashes come from hash_file itself: this holds the report to its layout,
// not the hash algorithms to their results. The printed name is fixed, whatever path is passed.
std::string file_lines(const std::filesystem::path& bin)
{
    const std::vector<std::uint8_t> bytes = test::read_file(bin);
    const check::FileHashes h = check::hash_file(bytes);
    return fmt::format("File disc_01.bin: {} bytes\n  CRC-32 {:08x}\n  MD5    {}\n  SHA-1  {}\n", bytes.size(), h.crc32,
                       hex(h.md5), hex(h.sha1));
}

TEST(CheckRun, CleanDiscReportsEveryTrackAndExitsZero)
{
    TempDir dir;
    const auto sheet = write_disc(dir);
    const auto r = run_marvex({"--check", sheet.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output is compared, so a change of wording or spacing fails here. Times are the
    // LBA plus 150 frames at 75 a second: LBA 0 is 00:02:00 and LBA 9, frame 159, is 00:02:09.
    EXPECT_EQ(r.out, "Disc " + display_path(sheet) +
                         ": 1 track in 1 file, 10 sectors\n"
                         "Track 01 MODE2/2352: LBA 0-9 (00:02:00-00:02:09), 10 sectors\n"
                         "  Mode 2 Form 1 7, Mode 2 Form 2 3\n"
                         "  every sector passes\n" +
                         file_lines(dir / "disc_01.bin") + "Summary: clean: 1 track, 10 sectors, no failing sector\n");
    EXPECT_EQ(r.err, "");
}

TEST(CheckRun, DamagedDiscListsFailingSectorsAndExitsThree)
{
    TempDir dir;
    // Four sectors are damaged, but the lists below add up to nine entries, as one sector can fail
    // several checks. Sectors 3 and 4 fail EDC and both parities. Sector 5 is Form 2, which has no
    // parity, but its EDC covers the subheader, so it joins them in the EDC range 3-5. Sector 8
    // fails only the sync check, since neither its EDC nor its header takes in the sync bytes.
    const auto sheet = write_disc(dir, [](std::vector<std::uint8_t>& bytes) {
        bytes[3 * 2352 + 500] ^= 1; // LBA 3: a picture's data
        bytes[4 * 2352 + 500] ^= 1; // LBA 4: the next one's
        bytes[8 * 2352 + 1] = 0;    // LBA 8: sync
        bytes[5 * 2352 + 20] ^= 2;  // LBA 5: the sound sector's second subheader copy
    });
    const auto r = run_marvex({"--check", sheet.string()});
    // Damage has its own status, apart from the 1 and 2 that ErrorsAndCommandLine expects, so a
    // script can tell a bad disc from a failed run.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "Disc " + display_path(sheet) +
                         ": 1 track in 1 file, 10 sectors\n"
                         "Track 01 MODE2/2352: LBA 0-9 (00:02:00-00:02:09), 10 sectors\n"
                         "  Mode 2 Form 1 7, Mode 2 Form 2 3\n"
                         "  4 failing sectors:\n"
                         "    sync (1 sector): LBA 8 (00:02:08)\n"
                         "    subheader copies (1 sector): LBA 5 (00:02:05)\n"
                         "    EDC (3 sectors): LBA 3-5 (00:02:03-00:02:05)\n"
                         "    P parity (2 sectors): LBA 3-4 (00:02:03-00:02:04)\n"
                         "    Q parity (2 sectors): LBA 3-4 (00:02:03-00:02:04)\n" +
                         file_lines(dir / "disc_01.bin") +
                         "Summary: damaged: 1 track, 10 sectors, 4 failing sectors\n");
}

TEST(CheckRun, JsonHoldsTheSameReport)
{
    TempDir dir;
    // Sector 7 is a picture sector and byte 2100 lies in its P parity, behind the data and the
    // EDC. That is why the EDC list stays empty below.
    const auto sheet = write_disc(dir, [](std::vector<std::uint8_t>& bytes) { bytes[7 * 2352 + 2100] ^= 1; });
    const auto r = run_marvex({"--check", "--check-format", "json", sheet.string()});
    EXPECT_EQ(r.status, 3);
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["disc"], display_path(sheet));
    const auto& file = json["files"].at(0);
    EXPECT_EQ(file["name"], "disc_01.bin");
    EXPECT_EQ(file["size"], 10 * 2352);
    const check::FileHashes h = check::hash_file(test::read_file(dir / "disc_01.bin"));
    // The CRC is a string of eight hex digits, zeros in front included, not a JSON number.
    EXPECT_EQ(file["crc32"], fmt::format("{:08x}", h.crc32));
    EXPECT_EQ(file["sha1"], hex(h.sha1));
    const auto& track = file["tracks"].at(0);
    EXPECT_EQ(track["number"], 1);
    EXPECT_EQ(track["mode"], "MODE2/2352");
    EXPECT_EQ(track["kinds"]["mode2_form1"], 7);
    EXPECT_EQ(track["kinds"]["mode2_form2"], 3);
    EXPECT_EQ(track["failing_sectors"], 1);
    // A single failing sector is still written as a range, its first and last being equal. LBA 7
    // is frame 157, so 00:02:07. Parsed objects are compared by key and value, so the order of the
    // keys does not matter.
    const auto expected_range =
        nlohmann::json::parse(R"([{"first_lba":7,"last_lba":7,"first_msf":"00:02:07","last_msf":"00:02:07"}])");
    EXPECT_EQ(track["failures"]["p_parity"], expected_range);
    // A check that nothing failed is present as an empty array, not left out.
    EXPECT_EQ(track["failures"]["edc"], nlohmann::json::array());
    EXPECT_EQ(json["summary"]["verdict"], "damaged");
    EXPECT_EQ(json["summary"]["clean"], false);
    // Without --dat the key is missing altogether, so a reader can tell "not compared" from "no
    // match".
    EXPECT_FALSE(json.contains("dat"));
}

std::string dat_for(const std::filesystem::path& bin, const std::string& name, std::uint64_t size_change = 0)
{
    const check::FileHashes h = check::hash_file(test::read_file(bin));
    return fmt::format(
        "<?xml version=\"1.0\"?>\n<datafile>\n <game name=\"Disc\">\n  <rom name=\"disc.cue\" size=\"1\" "
        "crc=\"00000000\"/>\n  <rom name=\"{}\" size=\"{}\" crc=\"{:08x}\" md5=\"{}\" sha1=\"{}\"/>\n"
        " </game>\n</datafile>\n",
        name, h.size + size_change, h.crc32, hex(h.md5), hex(h.sha1));
}

TEST(CheckRun, DatComparisonDecidesTheStatus)
{
    TempDir dir;
    const auto sheet = write_disc(dir);
    const auto bin = dir / "disc_01.bin";
    struct Case {
        const char* name;
        std::string dat;
        int status;
        std::string line; // expected in the output
    };
    // The second case shows that the hashes decide and the name need not agree. In the third the
    // hashes are right but the DAT's size is 25872 against 23520, and that alone makes a
    // difference. The last two exit with 3 although the disc itself is clean.
    const Case cases[] = {
        {"matches", dat_for(bin, "disc_01.bin"), 0, "  DAT: matches disc_01.bin\nDAT game: Disc\n"},
        {"matches_by_hashes_under_another_name", dat_for(bin, "Disc (Track 1).bin"), 0,
         "  DAT: matches Disc (Track 1).bin\n"},
        {"size_differs", dat_for(bin, "disc_01.bin", 2352), 3,
         fmt::format("  DAT: differs from disc_01.bin: size {}, the DAT's {}\n", 23520, 23520 + 2352)},
        {"not_in_dat",
         "<datafile><game name=\"Other\"><rom name=\"x.bin\" size=\"5\" crc=\"12345678\"/></game></datafile>", 3,
         "  DAT: not in the DAT\nDAT game: none has these files\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disc stays as it is and only ref.dat is overwritten, so any change of status comes
        // from the DAT.
        test::write_file(dir / "ref.dat", c.dat);
        const auto r = run_marvex({"--check", "--dat", (dir / "ref.dat").string(), sheet.string()});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
    // Same size, other bytes: the DAT line points at the damage found.
    test::write_file(dir / "ref.dat", dat_for(bin, "disc_01.bin"));
    // The DAT above was written from the clean bytes first; made after this change, it would match
    // the damaged file.
    std::vector<std::uint8_t> bytes = test::read_file(bin);
    bytes[2 * 2352 + 100] ^= 1; // LBA 2: a sound sector's data
    test::write_file(bin, bytes);
    const auto r = run_marvex({"--check", "--dat", (dir / "ref.dat").string(), sheet.string()});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("  DAT: differs from disc_01.bin: same size, another CRC-32, MD5 and SHA-1; 1 failing "
                         "sector above\n"),
              std::string::npos)
        << r.out;
    // Both findings stand in one verdict. The count is of track files, so the sheet is not among
    // them and the total is 1.
    EXPECT_NE(r.out.find("Summary: damaged, does not match the DAT: 1 track, 10 sectors, 1 failing sector, 0 of 1 "
                         "files matching the DAT\n"),
              std::string::npos)
        << r.out;
}

TEST(CheckRun, ErrorsAndCommandLine)
{
    TempDir dir;
    const auto sheet = write_disc(dir);
    test::write_file(dir / "bad.dat", std::string_view("<datafile>\n<game name=\"x\">\n</datafile>\n"));
    test::write_file(dir / "empty.bin", std::string_view{});
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // the start of standard error
    };
    // Files that cannot be read and a missing disc path exit with 1, while bad option values and
    // combinations exit with 2. For the absent none.dat the text stops at "Caused by:", which
    // leaves the reason itself unchecked.
    const Case cases[] = {
        {{"--check", "--dat", (dir / "bad.dat").string(), sheet.string()},
         1,
         "Error: read DAT " + display_path(dir / "bad.dat") +
             "\n\nCaused by:\n    line 3, column 3: Start-end tags mismatch\n"},
        {{"--check", "--dat", (dir / "none.dat").string(), sheet.string()},
         1,
         "Error: read DAT " + display_path(dir / "none.dat") + "\n\nCaused by:\n"},
        {{"--check", (dir / "empty.bin").string()}, 1, "Error: load disc\n\nCaused by:\n    empty content\n"},
        {{"--check"}, 1, "Error: provide a disc path (optional --headless)\n"},
        {{"--check", "--check-format", "xml", sheet.string()},
         2,
         "error: invalid value 'xml' for '--check-format <FORMAT>': expected text or json\n"},
        {{"--check-format", "json", sheet.string()}, 2, "error: --check-format requires --check"},
        {{"--dat", "x.dat", sheet.string()}, 2, "error: --dat requires --check"},
        {{"--check", "--map", sheet.string()}, 2, "error: --check cannot be used with --map\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
        const auto r = run_marvex(c.args);
        EXPECT_EQ(r.status, c.status);
        // Only the start is compared, so a case may leave out what follows. A shorter output is
        // returned whole by substr and simply differs.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // A refused run must not leave part of a report on standard output.
        EXPECT_EQ(r.out, "");
    }
}

// The demo disc that marvex-author masters carries right EDC and parity in every sector.
TEST(CheckRun, AuthoredDemoDiscChecksClean)
{
    // The demo disc has to be in MARVEX_DEMO_DIR before this runs.
    const auto r = run_marvex({"--check", (std::filesystem::path(MARVEX_DEMO_DIR) / "demo.cue").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    // The sector count after the comma is left open, so the demo may change its length.
    EXPECT_NE(r.out.find("Summary: clean: 1 track, "), std::string::npos) << r.out;
}

} // namespace
} // namespace marvex
