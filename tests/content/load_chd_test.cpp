// Loading CHD images: chdman's own files and the test writer's (each codec, copies, damage), against
// the sheets and track files they hold; and the reader's refusals.
#include "core/common/byte_order.hpp"
#include "core/content/chd/chd_format.hpp"
#include "core/content/chd/chd_route.hpp"
#include "core/content/loader.hpp"
#include "core/files/file_read.hpp"
#include "core/player/snapshot/disc_identity.hpp"
#include "tests/support/chd_discs.hpp"
#include "tests/support/chd_writer.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace marvex {
namespace {

using test::BinTrack;
using test::ChdWriteOptions;
using test::TempDir;
namespace fs = std::filesystem;

// Folder of the stored CHD files. The build must define MARVEX_TEST_DATA_DIR as a string literal.
const fs::path kFixtures = fs::path(MARVEX_TEST_DATA_DIR) / "chd";

// Returns a value, so it can't use ASSERT: a file that can't be read records a failure and comes
// back as an empty vector, and the calling test runs on.
std::vector<std::uint8_t> fixture(const std::string& name)
{
    auto bytes = read_whole_file(kFixtures / name);
    EXPECT_TRUE(bytes) << name;
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// The CHD's tracks are the track files: numbers, bytes, modes; and the disc's identity is the sheet's.
void expect_same_disc(const DiscImage& chd, std::span<const BinTrack> tracks)
{
    // The loop below indexes both lists by i, so unequal counts have to stop here. ASSERT leaves
    // only this function; the caller goes on with its next case.
    ASSERT_EQ(chd.tracks().size(), tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(i);
        const DiscTrack& track = chd.tracks()[i];
        EXPECT_EQ(track.number, tracks[i].number);
        // The division drops any remainder, so the byte comparison below is what catches a track
        // file that isn't whole sectors.
        EXPECT_EQ(track.sector_count, tracks[i].bytes.size() / 2352);
        EXPECT_TRUE(track.data == tracks[i].bytes) << "the track's bytes differ from its file";
        // Only the audio and MODE1/2352 names are told apart. Every other cue_mode counts as
        // Mode2, so a track with a new mode name needs its own branch here.
        const TrackMode mode = tracks[i].cue_mode == "AUDIO"        ? TrackMode::Audio
                               : tracks[i].cue_mode == "MODE1/2352" ? TrackMode::Mode1
                                                                    : TrackMode::Mode2;
        EXPECT_EQ(track.mode, mode);
    }
    // The same tracks are also written as a sheet with its files and loaded by the sheet's route,
    // so both identities come from images that the loader built.
    TempDir dir;
    auto sheet = load_disc_image(test::write_bin_tracks(dir.path(), tracks, "disc"));
    ASSERT_TRUE(sheet) << sheet.error().to_string();
    EXPECT_EQ(identify_disc(chd), identify_disc(*sheet)) << "a state saved on one must load on the other";
}

// The stored files are compared with tracks built in code. A change to what chd_single_track_disc
// or chd_multi_track_disc gives makes these files disagree until they are made anew.
TEST(LoadChd, ChdmanFilesHoldTheirTrackFiles)
{
    const std::vector<BinTrack> single = test::chd_single_track_disc();
    const std::vector<BinTrack> multi = test::chd_multi_track_disc();
    const struct {
        const char* file;
        // A reference, so one disc serves several rows without a copy. The vectors must outlive
        // the table.
        const std::vector<BinTrack>& tracks;
    } cases[] = {{"single_none.chd", single},
                 {"single_cdlz.chd", single},
                 {"single_cdzl.chd", single},
                 {"single_cdfl.chd", single},
                 {"multi.chd", multi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto image = load_disc_image(kFixtures / c.file);
        ASSERT_TRUE(image) << image.error().to_string();
        expect_same_disc(*image, c.tracks);
    }
}

// Covers forms that the stored files need not have. A row names only the options it changes, and
// the others keep the defaults of ChdWriteOptions. Both discs go through the same expect_same_disc
// as the stored files do.
TEST(LoadChd, WrittenFilesOfEachCodecHoldTheirTracks)
{
    const std::vector<BinTrack> single = test::chd_single_track_disc();
    const std::vector<BinTrack> multi = test::chd_multi_track_disc();
    const struct {
        const char* name;
        const std::vector<BinTrack>& tracks;
        ChdWriteOptions options;
    } cases[] = {
        {"uncompressed, empty hunks", single, {.codec = "none"}},
        {"uncompressed, every hunk stored", multi, {.codec = "none", .copies = false}},
        {"cdzl with copies", single, {.codec = "cdzl"}},
        {"cdzs with copies", single, {.codec = "cdzs"}},
        {"cdlz", multi, {.codec = "cdlz"}},
        {"cdfl", multi, {.codec = "cdfl"}},
        {"cdzs, three frames a hunk", multi, {.codec = "cdzs", .frames_per_hunk = 3}},
        {"cdzl, parity kept", multi, {.codec = "cdzl", .copies = false, .remove_ecc = false}},
        {"cdlz, 30 frames a hunk", single, {.codec = "cdlz", .frames_per_hunk = 30}},
        {"CHTR track list", multi, {.codec = "cdzl", .metadata = "CHTR"}},
        {"CHCD track list", multi, {.codec = "cdzs", .metadata = "CHCD"}},
        {"CHCD track list, little-endian", single, {.codec = "cdzl", .metadata = "CHCD little-endian"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> file = test::write_chd(c.tracks, c.options);
        // Loaded from memory, so no extension takes part in the choice of route. The name is what
        // error messages show.
        auto image = load_chd_image_from_bytes(file, "test.chd");
        ASSERT_TRUE(image) << image.error().to_string();
        expect_same_disc(*image, c.tracks);
    }
}

// Mixed case in the extension must still reach the CHD route: taken as a raw image, the file would
// not come back as CueTracks.
TEST(LoadChd, TheExtensionChoosesTheRouteInAnyCase)
{
    TempDir dir;
    const fs::path path = dir / "Disc.ChD";
    test::write_file(path, fixture("single_cdzl.chd"));
    auto image = load_disc_image(path);
    ASSERT_TRUE(image) << image.error().to_string();
    // A CHD gives the same kind as a CUE sheet, because both carry a list of tracks.
    EXPECT_EQ(image->kind(), ImageKind::CueTracks);
    auto files = disc_input_files(path);
    ASSERT_TRUE(files);
    // The CHD holds all its tracks itself, so it is the one input file. A sheet would have track
    // files besides.
    EXPECT_EQ(*files, std::vector<fs::path>{path});
}

// Overwrites width bytes in place, highest byte first: value 4 with width 4 becomes 00 00 00 04.
// The copy does not grow the vector, so at + width must lie within it.
void put_be(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, std::size_t width)
{
    std::vector<std::uint8_t> field;
    append_be(field, value, width);
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Each row starts from a file that loads and breaks one thing, so the message can be tied to that
// fault. The numbers in the messages follow from the values written: 2448 << 12 is 10027008, 1 <<
// 40 is 1099511627776 and 0xFFFFFF is 16777215.
TEST(LoadChd, RefusalsNameTheFileAndTheFault)
{
    const std::vector<BinTrack> single = test::chd_single_track_disc();
    const std::vector<std::uint8_t> good = test::write_chd(single, {.codec = "cdzl"});
    using Change = std::function<void(std::vector<std::uint8_t>&)>;
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        // Null where the file is already faulty as built: the empty one and those written with a
        // wrong CRC.
        Change change;
        std::string cause; // the start of the text after "chd: test.chd: "
    } cases[] = {
        {"not a CHD", good, [](auto& f) { f[0] = 'X'; }, "not a CHD file"},
        {"empty", {}, nullptr, "not a CHD file"},
        {"version 4", good, [](auto& f) { put_be(f, chd::kVersionAt, 4, 4); },
         "CHD version 4 is not read; convert it to version 5 with \"chdman copy -i OLD.chd -o NEW.chd\""},
        {"version 6", good, [](auto& f) { put_be(f, chd::kVersionAt, 6, 4); }, "unknown CHD version 6"},
        {"parent", good, [](auto& f) { f[chd::kParentSha1At + 3] = 1; }, "needs a parent CHD"},
        {"unknown codec", good, [](auto& f) { put_be(f, chd::kCompressorsAt, chd::fourcc("zlib"), 4); },
         "unknown codec 'zlib' (a CD image uses cdlz, cdzl, cdzs or cdfl)"},
        {"map CRC", test::write_chd(single, {.codec = "cdzl", .wrong_map_crc = true}), nullptr, "map CRC mismatch"},
        {"hunk CRC", test::write_chd(single, {.codec = "cdlz", .wrong_hunk_crc = true}), nullptr,
         "hunk 0 CRC mismatch"},
        {"cut in the map", good, [](auto& f) { f.resize(f.size() - 3); }, "truncated file (the map at byte"},
        {"cut in the header", good, [](auto& f) { f.resize(100); }, "truncated file (the header needs 124 bytes"},
        {"huge logical size", good, [](auto& f) { put_be(f, chd::kLogicalBytesAt, std::uint64_t{1} << 40, 8); },
         "bad logical size 1099511627776"},
        {"huge hunks", good, [](auto& f) { put_be(f, chd::kHunkBytesAt, 2448u << 12, 4); }, "bad hunk size 10027008"},
        {"not CD units", good, [](auto& f) { put_be(f, chd::kUnitBytesAt, 512, 4); }, "not a CD image"},
        {"huge metadata", good, [](auto& f) { put_be(f, chd::kHeaderBytes + 5, 0xFFFFFF, 3); },
         "bad metadata (a CHT2 entry of 16777215 bytes)"},
        {"tracks beyond the data", good, [](auto& f) { put_be(f, chd::kLogicalBytesAt, 2448 * 100, 8); },
         "bad metadata (the tracks need"},
        {"a track type not read", good,
         [](auto& f) {
             // Both names have nine characters, so the entry's length and all later offsets stay
             // as they were and only the type is wrong. The search must find the text, as copy_n
             // writes through its result.
             const std::string type = "MODE2_RAW";
             const auto at = std::search(f.begin(), f.end(), type.begin(), type.end());
             std::copy_n("MODE2_XYZ", type.size(), at);
         },
         "track 1 is MODE2_XYZ; only tracks of raw 2352-byte sectors (MODE1_RAW, MODE2_RAW, AUDIO) are read"},
        {"no tracks", good, [](auto& f) { put_be(f, chd::kMetaOffsetAt, 0, 8); }, "not a CD image (no track list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are const, so the change works on a copy.
        std::vector<std::uint8_t> file = c.file;
        if (c.change) {
            c.change(file);
        }
        auto image = load_chd_image_from_bytes(file, "test.chd");
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().kind(), ContentError::Kind::Chd);
        const std::string text = image.error().to_string();
        const std::string head = "chd: test.chd: ";
        // Compares only the start of the message, as long as head and cause together. A cause may
        // therefore stop before details such as a byte offset; on a mismatch the whole text is
        // printed.
        EXPECT_EQ(text.substr(0, head.size() + c.cause.size()), head + c.cause) << text;
    }
}

// Without copies and with the first hunk damaged, the refusal must name hunk 0, whichever codec
// packed it.
TEST(LoadChd, DamagedHunkDataIsRefusedWithItsHunk)
{
    const std::vector<BinTrack> multi = test::chd_multi_track_disc();
    for (const char* codec : {"cdzl", "cdzs", "cdlz", "cdfl"}) {
        SCOPED_TRACE(codec);
        const std::vector<std::uint8_t> file =
            test::write_chd(multi, {.codec = codec, .copies = false, .damage_first_hunk = true});
        auto image = load_chd_image_from_bytes(file, "test.chd");
        ASSERT_FALSE(image);
        // The decoder notices, or else the hunk's CRC-16 does.
        const std::string text = image.error().to_string();
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // For cdzl the text must begin with "chd: test.chd: hunk 0 does not decompress (cdzl, " or
        // with the CRC message.
        EXPECT_TRUE(text.rfind("chd: test.chd: hunk 0 does not decompress (" + std::string(codec) + ", ", 0) == 0 ||
                    text.rfind("chd: test.chd: hunk 0 CRC mismatch", 0) == 0)
            << text;
    }
}

} // namespace
} // namespace marvex
