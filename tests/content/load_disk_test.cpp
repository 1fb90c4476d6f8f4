// Loading from the file system: the choice of route, raw images and CUE sheets with their track files.
#include "core/common/path_names.hpp"
#include "core/content/loader.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace marvex {
namespace {

using test::sector_bytes;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

// The UTF-8 byte-order mark that Windows editors write at the start of a file.
const std::string kBom = "\xEF\xBB\xBF";

// Gives success and failure as one string, so a table can hold "loaded" beside the error texts.
std::string load_error(const fs::path& path)
{
    auto image = load_disc_image(path);
    return image ? std::string("loaded") : image.error().to_string();
}

// As the bytes are the same in each file, a different outcome can come only from the name. Their
// length, one raw sector of 2352 bytes, is what lets the raw route load them.
TEST(LoadRoute, ExtensionAloneChoosesTheRoute)
{
    TempDir dir;
    // The same bytes (one raw sector, not a valid sheet or archive) under different names.
    std::vector<std::uint8_t> raw = sector_bytes(1, 2352);
    // The byte 0xFF occurs nowhere in valid UTF-8, so reading the file as a sheet must stop at
    // index 1. The raw route takes any bytes.
    raw[1] = 0xFF;
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"a.CUE", "io: invalid utf-8 sequence of 1 bytes from index 1"},
        {"a.Cue", "io: invalid utf-8 sequence of 1 bytes from index 1"},
        {"a.ZIP", nullptr}, // zip route: an archive error (checked below)
        {"a.iso", "loaded"},
        {"a.bin", "loaded"},
        {"a.img", "loaded"},
        {"a.dat", "loaded"},
        {"noext", "loaded"},
        {".cue", "loaded"}, // nothing before the dot: no extension
        {"a.cue.bin", "loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / c.name, raw);
        const std::string error = load_error(dir / c.name);
        if (c.expected != nullptr) {
            EXPECT_EQ(error, c.expected);
        } else {
            // This message contains the path of the temporary folder, so it can't stand in the
            // table and is put together here.
            EXPECT_EQ(error, "zip: " + (dir / c.name).string() +
                                 ": invalid Zip archive: Could not find central directory end");
        }
    }
}

// The names are chosen to mislead: 2048-byte sectors in a .bin, raw ones in an .img. The lengths
// settle it: 3 * 2048 = 6144 is no multiple of 2352, and 2 * 2352 = 4704 is none of 2048. 2353 is
// a multiple of neither, and an empty file has its own message.
TEST(LoadRaw, KindFollowsLengthNotName)
{
    TempDir dir;
    write_file(dir / "iso.bin", sector_bytes(3, 2048));
    write_file(dir / "raw.img", sector_bytes(2, 2352));
    write_file(dir / "empty.iso", std::string_view{});
    write_file(dir / "odd.bin", std::vector<std::uint8_t>(2353, 0));
    auto iso = load_disc_image(dir / "iso.bin");
    ASSERT_TRUE(iso);
    EXPECT_EQ(iso->kind(), ImageKind::Iso2048);
    EXPECT_EQ(iso->sector_count(), 3u);
    auto raw = load_disc_image(dir / "raw.img");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->kind(), ImageKind::Raw2352);
    EXPECT_EQ(load_error(dir / "empty.iso"), "empty content");
    EXPECT_EQ(load_error(dir / "odd.bin"), "unsupported disc size 2353");
}

#if !defined(_WIN32)
// FIFOs, /dev/zero and a file used as a folder: POSIX cases.
TEST(LoadRaw, UnreadablePathsAreIo)
{
    TempDir dir;
    fs::create_directory(dir / "folder.bin");
    // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer
    // without end, so the loader has to refuse it without waiting.
    ASSERT_EQ(::mkfifo((dir / "pipe.iso").c_str(), 0600), 0);
    EXPECT_EQ(load_error(dir / "missing.bin"), "io: No such file or directory");
    EXPECT_EQ(load_error(dir / "missing" / "x.cue"), "io: No such file or directory");
    EXPECT_EQ(load_error(dir / "folder.bin"), "io: not a regular file: " + (dir / "folder.bin").string());
    EXPECT_EQ(load_error(dir / "pipe.iso"), "io: not a regular file: " + (dir / "pipe.iso").string());
    // This device never reaches an end, so a loader that tried to read it whole would not come
    // back.
    EXPECT_EQ(load_error("/dev/zero"), "io: not a regular file: /dev/zero");
    write_file(dir / "file", std::string_view("x"));
    // A regular file stands where the path needs a folder. The system reports that differently
    // from a missing name, and its own text is passed on after "io: ".
    EXPECT_EQ(load_error(dir / "file" / "below.bin"), "io: Not a directory");
}
#endif

// What a load gave, sector by sector, or its error.
std::string load_outcome(const fs::path& path, ImageAccess access)
{
    auto image = load_disc_image(path, access);
    if (!image) {
        return image.error().to_string();
    }
    std::string text = std::to_string(static_cast<int>(image->kind())) + " " + std::to_string(image->sector_count());
    // The loop has no count of its own: it ends at the first sector number for which the image
    // gives nothing. Taking every sector's bytes also makes a mapped image really read its pages.
    for (LBA lba = 0; const auto sector = image->sector(lba); ++lba) {
        text.append(sector->begin(), sector->end());
    }
    // Names, numbers and lengths go in beside the bytes, so two loads that differ only in how they
    // describe a track give different strings.
    for (const DiscTrack& track : image->tracks()) {
        text += " track " + std::to_string(track.number) + " " + track.name + " " + std::to_string(track.sector_count);
        text.append(track.data.begin(), track.data.end());
    }
    return text;
}

// A mapped load (the disc map's) gives the image and the errors that reading whole gives, by every
// route that maps and by the ones that read anyway.
TEST(LoadMapped, GivesWhatReadingWholeGives)
{
    // The files cover raw and ISO images, a sheet with two track files, an archive, bad lengths
    // and missing files. Each is loaded both ways and the two outcome strings must be equal, so
    // the test needs no expected text of its own.
    TempDir dir;
    write_file(dir / "raw.bin", sector_bytes(4, 2352));
    write_file(dir / "iso.iso", sector_bytes(3, 2048));
    write_file(dir / "empty.bin", std::string_view{});
    write_file(dir / "odd.bin", std::vector<std::uint8_t>(2353, 0));
    // The first name is quoted because it contains a space; the second shows the unquoted form.
    write_file(dir / "game.cue", std::string_view("FILE \"game 1.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
                                                  "FILE game2.bin BINARY\n  TRACK 02 AUDIO\n"));
    write_file(dir / "game 1.bin", sector_bytes(3, 2352));
    write_file(dir / "game2.bin", sector_bytes(5, 2352));
    write_file(dir / "lost.cue", std::string_view("FILE lost.bin BINARY\n  TRACK 01 MODE2/2352\n"));
    write_file(dir / "empty.cue", std::string_view("FILE empty.bin BINARY\n  TRACK 01 MODE2/2352\n"));
    write_file(dir / "disc.zip", test::build_zip({test::stored_member("disc.bin", sector_bytes(2, 2352))}));
    struct Case {
        const char* name;
        bool loads;
    };
    std::vector<Case> cases = {{"raw.bin", true},   {"iso.iso", true},    {"game.cue", true},
                               {"disc.zip", true},  {"empty.bin", false}, {"odd.bin", false},
                               {"lost.cue", false}, {"empty.cue", false}, {"missing.bin", false}};
#if !defined(_WIN32)
    // A file of the system's that shows no size, and that only reading reaches.
    cases.push_back({"/proc/self/cmdline", false});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Joining an absolute name onto a folder gives the absolute name itself, so the /proc row
        // reaches the system's file and not one in dir.
        const std::string read = load_outcome(dir / c.name, ImageAccess::Read);
        EXPECT_EQ(load_outcome(dir / c.name, ImageAccess::Mapped), read);
        // Tells rows apart by the length of the text: one sector alone adds at least 2048 bytes,
        // while an error is far shorter. An image that loads without any sector is short too, so
        // false means "no sector data" rather than "refused". This keeps a row from passing merely
        // because both loads failed alike.
        EXPECT_EQ(read.size() > 2048, c.loads) << read; // a loaded image carries its sectors
    }
}

// The sheet has Windows line ends and one quoted and one bare name. The files differ in length, 3
// and 5 sectors, so a swap of the two would show in the counts.
TEST(LoadCue, SheetWithItsTracks)
{
    TempDir dir;
    write_file(dir / "game.cue", std::string_view("FILE \"game 1.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                                                  "FILE game2.bin BINARY\r\n  TRACK 02 AUDIO\r\n"));
    write_file(dir / "game 1.bin", sector_bytes(3, 2352));
    write_file(dir / "game2.bin", sector_bytes(5, 2352));
    auto image = load_disc_image(dir / "game.cue");
    ASSERT_TRUE(image) << image.error().to_string();
    EXPECT_EQ(image->kind(), ImageKind::CueTracks);
    ASSERT_EQ(image->tracks().size(), 2u);
    EXPECT_EQ(image->tracks()[0].sector_count, 3u);
    EXPECT_EQ(image->tracks()[0].number, 1);
    EXPECT_EQ(image->tracks()[1].sector_count, 5u);
    EXPECT_EQ(image->tracks()[1].number, 2);
    // Compares addresses: the stream track must be an element of the image's own list, not a copy
    // of it.
    EXPECT_EQ(image->stream_track(), &image->tracks()[1]);
}

// Each track file keeps the sheet's name for it and its TRACKs: the first from the file's start (its
// pregap with it), a later one from its INDEX 01, never before the one before it nor past the end.
TEST(LoadCue, TracksKeepTheirNamesModesAndRanges)
{
    // The first file has 10 sectors and five TRACKs. Track 1 starts at 0 despite its INDEX 01 at
    // 2. Track 2 starts at 4. Track 3 has no index and takes 4 from the track before it. Track 4
    // asks for 1, which lies before 4, and is raised to 4. Track 5 asks for 00:01:00, which is
    // sector 75 at 75 sectors a second, and is held to the file's end, 10.
    TempDir dir;
    write_file(dir / "d.cue", std::string_view("FILE \"d (Track 1).bin\" BINARY\n TRACK 01 MODE2/2352\n"
                                               "  INDEX 00 00:00:00\n  INDEX 01 00:00:02\n"
                                               " TRACK 02 AUDIO\n  INDEX 01 00:00:04\n TRACK 03 AUDIO\n"
                                               " TRACK 04 AUDIO\n  INDEX 01 00:00:01\n TRACK 05 AUDIO\n"
                                               "  INDEX 01 00:01:00\nFILE plain.bin BINARY\n"));
    write_file(dir / "d (Track 1).bin", sector_bytes(10, 2352));
    write_file(dir / "plain.bin", sector_bytes(1, 2352));
    write_file(dir / "single.img", sector_bytes(2, 2352));
    auto image = load_disc_image(dir / "d.cue");
    ASSERT_TRUE(image) << image.error().to_string();
    ASSERT_EQ(image->tracks().size(), 2u);
    const DiscTrack& first = image->tracks()[0];
    EXPECT_EQ(first.name, "d (Track 1).bin");
    // The file's own number and mode are those of its last TRACK, here 5; the earlier ones remain
    // only in sheet_tracks.
    EXPECT_EQ(first.number, 5);
    EXPECT_EQ(first.mode, TrackMode::Audio);
    const std::vector<std::tuple<int, TrackMode, std::uint32_t>> expected = {{1, TrackMode::Mode2, 0},
                                                                             {2, TrackMode::Audio, 4},
                                                                             {3, TrackMode::Audio, 4},
                                                                             {4, TrackMode::Audio, 4},
                                                                             {5, TrackMode::Audio, 10}};
    ASSERT_EQ(first.sheet_tracks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(first.sheet_tracks[i].number, std::get<0>(expected[i])) << i;
        EXPECT_EQ(first.sheet_tracks[i].mode, std::get<1>(expected[i])) << i;
        EXPECT_EQ(first.sheet_tracks[i].first_sector, std::get<2>(expected[i])) << i;
    }
    // A FILE line without any TRACK still gives a track. Its mode is Unknown rather than a guess
    // from the file's bytes.
    const DiscTrack& second = image->tracks()[1];
    EXPECT_EQ(second.name, "plain.bin");
    EXPECT_EQ(second.mode, TrackMode::Unknown);
    EXPECT_TRUE(second.sheet_tracks.empty());
    // A raw image has no sheet to name its data, so the name comes from the file, without the
    // folder.
    auto single = load_disc_image(dir / "single.img");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->data()->name, "single.img");
}

// A sheet given as a bare name has an empty parent path, so its track file is looked up in the
// current directory and the message shows the name with no folder before it.
TEST(LoadCue, BareSheetNameLooksInTheCurrentDirectory)
{
    TempDir dir;
    write_file(dir / "s.cue", std::string_view("FILE t.bin BINARY\n"));
    write_file(dir / "t.bin", sector_bytes(1, 2352));
    // The current directory belongs to the whole process. Both outcomes are kept as strings so
    // that it can be set back before they are checked and before dir goes away.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const std::string loaded = load_error("s.cue");
    fs::remove("t.bin");
    const std::string missing = load_error("s.cue");
    fs::current_path(previous);
    EXPECT_EQ(loaded, "loaded");
    EXPECT_EQ(missing, "missing bin for cue track: t.bin");
}

// One sheet, the files beside it and what loading must give. Some rows expect "loaded": they mark
// where a refusal must not happen.
struct CueFailure {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string sheet;
    std::vector<std::pair<std::string, std::size_t>> files; // name, length
    std::string expected; // "{dir}/NAME" at its end stands for the path of NAME in the folder
};

// GoogleTest finds this function by the type of its argument, so it must stay in the same
// namespace as CueFailure. Without it, a failing test would show the parameter as raw bytes.
void PrintTo(const CueFailure& c, std::ostream* os)
{
    *os << c.name;
}

class LoadCueFailure : public testing::TestWithParam<CueFailure> {};

// A device named as a track file: Windows knows NUL in every folder.
#if defined(_WIN32)
const CueFailure kTrackIsADevice{"track_is_a_device", "FILE NUL\n", {}, "io: not a regular file: {dir}/NUL"};
#else
// An absolute path in a sheet replaces the sheet's folder when the two are joined, so the message
// has no {dir}.
const CueFailure kTrackIsADevice{"track_is_a_device", "FILE /dev/zero\n", {}, "io: not a regular file: /dev/zero"};
#endif

// Runs once for each row: writes the sheet and its files into a fresh folder, fills in the
// folder's path in the expected text and compares it with what load_error gives.
TEST_P(LoadCueFailure, GivesItsMessage)
{
    const CueFailure& c = GetParam();
    TempDir dir;
    write_file(dir / "disc.cue", c.sheet);
    for (const auto& [name, length] : c.files) {
        // Zeros are enough, since only the lengths matter to these rows. No folders are made here,
        // so a file listed in a row must lie directly beside the sheet.
        write_file(dir / name, std::vector<std::uint8_t>(length, 0));
    }
    std::string expected = c.expected;
    // "{dir}/" has six characters, and all that follows it is taken as the file's name. In
    // "missing bin for cue track: {dir}/sub/gone.bin" it stands at 27, so the name starts at 33
    // and runs to the end. Text after the name would be taken for part of the path.
    if (const auto at = expected.find("{dir}/"); at != std::string::npos) {
        // Shown as the system shows paths (backslashes on Windows).
        expected = expected.substr(0, at) + display_path(dir.path() / path_from_utf8(expected.substr(at + 6)));
    }
    EXPECT_EQ(load_error(dir / "disc.cue"), expected);
}

// The UTF-8 positions count bytes from the start of the file: "FILE a.bin" with its line end is
// 11, "REM caf" adds 7, so the bad byte is at 18, or at 21 after a three-byte mark. Only one mark
// is taken off; a second one hides the FILE line. A WAVE file is measured whole, header included:
// 44 + 1000 gives 1044, while 2 * 2352 loads.
INSTANTIATE_TEST_SUITE_P(
    Sheets, LoadCueFailure,
    testing::Values(
        CueFailure{"missing_bin", "FILE gone.bin BINARY\n", {}, "missing bin for cue track: {dir}/gone.bin"},
        CueFailure{"missing_second",
                   "FILE a.bin\nFILE sub/gone.bin\n",
                   {{"a.bin", 2352}},
                   "missing bin for cue track: {dir}/sub/gone.bin"},
        CueFailure{"wave_file_length",
                   "FILE a.bin BINARY\nFILE b.wav WAVE\n",
                   {{"a.bin", 2352}, {"b.wav", 44 + 1000}},
                   "unsupported disc size 1044"},
        CueFailure{"wave_multiple_of_2352_loads", "FILE b.wav WAVE\n", {{"b.wav", 2352 * 2}}, "loaded"},
        CueFailure{"zero_length_track_loads", "FILE a.bin\n", {{"a.bin", 0}}, "loaded"},
        CueFailure{"invalid_utf8",
                   "FILE a.bin\nREM caf\xE9\n",
                   {{"a.bin", 2352}},
                   "io: invalid utf-8 sequence of 1 bytes from index 18"},
        CueFailure{"incomplete_utf8",
                   "FILE a.bin\n\xE2\x82",
                   {{"a.bin", 2352}},
                   "io: incomplete utf-8 byte sequence from index 11"},
        CueFailure{"empty_sheet", "REM only a remark\n", {}, "cue parse: no tracks"},
        CueFailure{"byte_order_mark_loads", kBom + "FILE a.bin BINARY\r\n", {{"a.bin", 2352}}, "loaded"},
        CueFailure{"second_byte_order_mark_stays",
                   kBom + kBom + "FILE a.bin BINARY\n",
                   {{"a.bin", 2352}},
                   "cue parse: no tracks"},
        CueFailure{"utf8_index_counts_the_mark",
                   kBom + "FILE a.bin\nREM caf\xE9\n",
                   {{"a.bin", 2352}},
                   "io: invalid utf-8 sequence of 1 bytes from index 21"},
        CueFailure{"empty_name", "FILE \"\"\n", {}, "cue parse: empty FILE name"},
        CueFailure{
            "bad_track", "FILE a.bin\nTRACK 300 AUDIO\n", {{"a.bin", 2352}}, "cue parse: bad TRACK: TRACK 300 AUDIO"},
        CueFailure{"track_is_a_directory", "FILE .\n", {}, "io: not a regular file: {dir}/."}, kTrackIsADevice),
    [](const testing::TestParamInfo<CueFailure>& param_info) { return std::string(param_info.param.name); });

// The sheet is rewritten for each row while the one track file stays. Case may differ in folders
// as well as in the file name, and both kinds of slash divide them. "Bins\Track01.BIN" must fail
// although a file of that name lies one folder deeper: the path is followed, not searched for.
TEST(LoadCue, BackslashesAndLetterCaseFindTheFile)
{
    TempDir dir;
    fs::create_directories(dir / "Bins" / "Disc");
    write_file(dir / "Bins" / "Disc" / "Track01.BIN", sector_bytes(2, 2352));
    struct Case {
        const char* file;
        bool found;
    };
    const Case cases[] = {
        {"Bins\\Disc\\Track01.BIN", true},  {"bins\\disc\\track01.bin", true},
        {"BINS/DISC/TRACK01.bin", true},    {".\\Bins\\Disc\\..\\Disc\\track01.bin", true},
        {"Bins\\Disc\\Track02.BIN", false}, {"Bins\\Track01.BIN", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(dir / "disc.cue", "FILE \"" + std::string(c.file) + "\" BINARY\n");
        auto image = load_disc_image(dir / "disc.cue");
        if (c.found) {
            ASSERT_TRUE(image) << image.error().to_string();
            EXPECT_EQ(image->tracks().at(0).sector_count, 2u);
        } else {
            ASSERT_FALSE(image);
            // The message shows the name as written, joined onto the sheet's folder.
            EXPECT_EQ(image.error().to_string(), "missing bin for cue track: " + (dir / c.file).string());
        }
    }
}

#if !defined(_WIN32)
// Names that differ only in letter case are one file on Windows.
TEST(LoadCue, AmbiguousLetterCaseIsMissing)
{
    // The folder must tell letter case apart; otherwise both writes go to one file and nothing is
    // ambiguous. "track.bin" fits both names but equals neither, so the loader has to report it
    // missing rather than pick one.
    TempDir dir;
    write_file(dir / "TRACK.BIN", sector_bytes(1, 2352));
    write_file(dir / "Track.Bin", sector_bytes(1, 2352));
    write_file(dir / "disc.cue", std::string_view("FILE track.bin BINARY\n"));
    EXPECT_EQ(load_error(dir / "disc.cue"), "missing bin for cue track: " + (dir / "track.bin").string());
    // An exact match is taken even when others differ only in case.
    write_file(dir / "disc.cue", std::string_view("FILE Track.Bin BINARY\n"));
    EXPECT_EQ(load_error(dir / "disc.cue"), "loaded");
}
#endif

// The sizes are added up file by file. small.bin has 9408 bytes and huge.bin 3221241936, so the
// message gives 3221251344. The third FILE line is not in that sum, which shows that the check
// stops at the first file to pass the limit.
TEST(LoadCue, TracksOverTwoGibibytesAreRefusedBeforeReading)
{
    TempDir dir;
    const std::uint64_t huge = (std::uint64_t{3} << 30) + 2352 * 7;
    write_file(dir / "huge.bin", std::string_view());
    std::error_code ec;
    fs::resize_file(dir / "huge.bin", huge, ec); // sparse where the file system allows: takes no space
    // If the file system can't make so large a file, the test ends here with the system's reason
    // instead of a puzzling mismatch below.
    ASSERT_FALSE(ec) << ec.message();
    write_file(dir / "small.bin", sector_bytes(4, 2352));
    write_file(dir / "disc.cue", std::string_view("FILE small.bin\nFILE huge.bin\nFILE huge.bin\n"));
    EXPECT_EQ(load_error(dir / "disc.cue"), "unsupported disc size " + std::to_string(huge + 4 * 2352));
}

} // namespace
} // namespace marvex
