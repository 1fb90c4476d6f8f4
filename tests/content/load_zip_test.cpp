// Loading from ZIP archives: choice of sheet or image, member matching, and the reader's failures.
#include "core/common/crc32.hpp"
#include "core/content/loader.hpp"
#include "core/content/zip_route.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace marvex {
namespace {

using test::deflated_member;
using test::sector_bytes;
using test::stored_member;
using test::TempDir;
using test::text_member;
using test::ZipLayout;
using test::ZipMember;
namespace fs = std::filesystem;

// The UTF-8 byte-order mark that Windows editors write at the start of a file.
const std::string kBom = "\xEF\xBB\xBF";

// Loads the archive both from a file and from bytes; both routes must agree.
Result<DiscImage, ContentError> load_both(const std::vector<ZipMember>& members, const fs::path& path)
{
    // One set of bytes feeds both routes, and the bytes route gets the path as its label, so
    // messages that quote the archive come out the same from both.
    const std::vector<std::uint8_t> bytes = test::build_zip(members);
    test::write_file(path, bytes);
    auto from_file = load_disc_image(path);
    auto from_bytes = load_zip_image_from_bytes(bytes, path.string());
    // This is EXPECT and not ASSERT because GoogleTest's fatal assertions return without a value,
    // which does not compile in a function that returns a result. If the routes disagree, the
    // mismatch is recorded and the caller still gets the file route's result.
    EXPECT_EQ(from_file.has_value(), from_bytes.has_value());
    // Messages are compared only when both routes failed, as error() has nothing to give for an
    // image that loaded.
    if (!from_file && !from_bytes) {
        EXPECT_EQ(from_file.error().to_string(), from_bytes.error().to_string());
    }
    // Only the outcome and the message were compared above, so a caller's checks on tracks and
    // sectors apply to the image loaded from the file.
    return from_file;
}

// Turns either outcome into one string, so a table can expect "loaded" in the same column as an
// error message and a mismatch prints the actual message.
std::string result_text(const Result<DiscImage, ContentError>& image)
{
    return image ? "loaded" : image.error().to_string();
}

// Raw sectors of 2352 bytes whose second byte tells one member's data from another's. At least one
// sector is needed, since byte 1 is written without a size check. Tests call this again to get the
// expected data, so equal arguments must give equal bytes.
std::vector<std::uint8_t> marked(std::size_t sectors, std::uint8_t mark)
{
    std::vector<std::uint8_t> bytes = sector_bytes(sectors, 2352);
    bytes[1] = mark;
    return bytes;
}

TEST(LoadZip, SheetWithTracksStoredAndDeflated)
{
    TempDir dir;
    // The sheet lies in the folder Game but its FILE names carry no folder and differ in letter
    // case from the members, so both tracks are found by their last segment. One FILE name is
    // quoted because it holds a space, the other is bare.
    auto image =
        load_both({text_member("Game/game.cue", "FILE \"Track 01.bin\" BINARY\nTRACK 1 MODE2/2352\n"
                                                "FILE track02.bin BINARY\nTRACK 2 AUDIO\n"),
                   deflated_member("Game/TRACK 01.BIN", marked(6, 1)), stored_member("Game/Track02.bin", marked(2, 2))},
                  dir / "game.zip");
    ASSERT_TRUE(image) << image.error().to_string();
    ASSERT_EQ(image->kind(), ImageKind::CueTracks);
    // Fatal, because the lines below index tracks 0 and 1 directly.
    ASSERT_EQ(image->tracks().size(), 2u);
    // Counted from the inflated data: 6 sectors of 2352 bytes are 14112 bytes.
    EXPECT_EQ(image->tracks()[0].sector_count, 6u);
    EXPECT_EQ(image->tracks()[0].data, marked(6, 1));
    EXPECT_EQ(image->tracks()[1].number, 2);
    EXPECT_EQ(image->tracks()[1].data, marked(2, 2));
    // Named as the sheet names them, with the modes it gives.
    EXPECT_EQ(image->tracks()[0].name, "Track 01.bin");
    EXPECT_EQ(image->tracks()[0].mode, TrackMode::Mode2);
    EXPECT_EQ(image->tracks()[1].name, "track02.bin");
    EXPECT_EQ(image->tracks()[1].mode, TrackMode::Audio);
}

// Which member a sheet's FILE name takes, shown by the chosen member's mark.
TEST(LoadZip, MemberMatching)
{
    struct Case {
        const char* file;
        std::vector<std::string> members;
        int chosen; // index into members, -1 for none
    };
    // Members are tried in archive order, and a match on the last segment is as good as one on the
    // whole name. For "b/x.bin" the member "a/x.bin" comes first and shares the segment "x.bin",
    // so index 0 is taken although "b/x.bin" follows. Both kinds of slash separate segments. The
    // rows with "x.bin.bak" and "xx.bin" show that a segment must match in full, not just by its
    // beginning or end.
    const Case cases[] = {
        {"Track 01.bin", {"DISC/TRACK 01.BIN"}, 0},
        {"BINS\\DISC1.BIN", {"disc1.bin"}, 0},
        {"bins/disc1.bin", {"other/DISC1.BIN", "BINS\\disc1.bin"}, 0}, // last segment first wins
        {"a/x.bin", {"a/x.bin", "b/x.bin"}, 0},
        {"b/x.bin", {"a/x.bin", "b/x.bin"}, 0},
        {"x.bin", {"x.bin.bak", "dir/x.bin"}, 1},
        {"x.bin", {"xx.bin"}, -1},
        {"dir/", {"dir/", "x.bin"}, 0}, // an empty last segment still matches whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        // The sheet takes slot 0, so the member at index i of the case ends up at members[1 + i].
        std::vector<ZipMember> members = {text_member("s.cue", "FILE \"" + std::string(c.file) + "\"\n")};
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            // Marks start at 10, so the loaded bytes identify the member: index 0 carries 10,
            // index 1 carries 11.
            members.push_back(stored_member(c.members[i], marked(1, static_cast<std::uint8_t>(10 + i))));
        }
        // An entry named like a folder holds no data here. The expected track is therefore empty,
        // while taking "x.bin" by mistake would give 2352 bytes marked 11.
        if (std::string(c.file) == "dir/") {
            members[1].data.clear();
        }
        auto image = load_both(members, dir / "m.zip");
        if (c.chosen < 0) {
            ASSERT_FALSE(image);
            // The message repeats the FILE name as the sheet writes it, with its case and
            // separators, and then the archive's path.
            EXPECT_EQ(image.error().to_string(), "missing zip entry for cue track: " + std::string(c.file) + " (in " +
                                                     (dir / "m.zip").string() + ")");
            continue;
        }
        ASSERT_TRUE(image) << image.error().to_string();
        EXPECT_EQ(image->tracks().at(0).data, members[1 + c.chosen].data);
    }
}

TEST(LoadZip, SheetChoiceShortestFirst)
{
    TempDir dir;
    auto image = load_both({text_member("GAME (DISC).CUE", "FILE b.bin\n"), text_member("x/game.cue", "FILE a.bin\n"),
                            text_member("y/game.cue", "FILE b.bin\n"), stored_member("a.bin", marked(1, 1)),
                            stored_member("b.bin", marked(1, 2))},
                           dir / "s.zip");
    ASSERT_TRUE(image) << image.error().to_string();
    EXPECT_EQ(image->tracks().at(0).data, marked(1, 1));
}

// Without a sheet, the longest image name wins and a tie goes to the later member, the reverse of
// the rule for sheets. "x.bin" and "y.bin" are equally long, so index 1 is expected. Names that
// are not images do not compete, however long: "readme.txt", "folder/" and the bare "cue" are
// passed over.
TEST(LoadZip, ImageChoiceLongestLast)
{
    struct Case {
        std::vector<std::string> names;
        std::size_t chosen;
    };
    const Case cases[] = {
        {{"a.bin", "longer-name.iso", "readme.txt"}, 1},
        {{"x.bin", "y.bin"}, 1},
        {{"DISC.IMG", "d.iso", "folder/"}, 0},
        {{"cue", "x.iso"}, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<ZipMember> members;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            // Member i gets i + 1 sectors, so the sector count reveals the choice: index 1 must
            // give 2 sectors, or 4096 bytes.
            members.push_back(stored_member(c.names[i], sector_bytes(i + 1, 2048)));
        }
        auto image = load_both(members, dir / "i.zip");
        ASSERT_TRUE(image) << image.error().to_string();
        // The kind holds for names ending in .bin as well: 4096 bytes are two sectors of 2048 and
        // no multiple of 2352.
        EXPECT_EQ(image->kind(), ImageKind::Iso2048);
        EXPECT_EQ(image->sector_count(), c.chosen + 1) << c.names[c.chosen];
        EXPECT_EQ(image->data()->name, c.names[c.chosen]); // the member's name as stored
    }
}

struct ZipFailure {
    // Also becomes the last part of the test's name, so it must be unique in the table and use
    // only letters, digits and underscores.
    const char* name;
    std::vector<ZipMember> members;
    std::string expected; // "{zip}" stands for the archive path
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ZipFailure. Without it, a parameter would be printed as a dump of the object's bytes.
void PrintTo(const ZipFailure& c, std::ostream* os)
{
    *os << c.name;
}

class LoadZipFailure : public testing::TestWithParam<ZipFailure> {};

TEST_P(LoadZipFailure, GivesItsMessage)
{
    const ZipFailure& c = GetParam();
    TempDir dir;
    std::string expected = c.expected;
    // The temporary folder is not known when the table is built, so the path is put in here. The 5
    // is the length of "{zip}", and only the first occurrence is replaced.
    if (const auto at = expected.find("{zip}"); at != std::string::npos) {
        expected.replace(at, 5, (dir / "f.zip").string());
    }
    EXPECT_EQ(result_text(load_both(c.members, dir / "f.zip")), expected);
}

// Works on its own copy and returns it, so a changed member can be written inline in the table.
// The parameter is a plain function pointer, which accepts only lambdas that capture nothing.
ZipMember with(ZipMember member, void (*change)(ZipMember&))
{
    change(member);
    return member;
}

// Some rows sit on a boundary. A declared size of 1u << 30 is exactly the limit, so it passes that
// check and fails later for lack of data, while one byte more is refused by the limit. Declaring
// 2352 for a member that inflates to 4704 bytes gives the "larger than its declared" message. One
// byte-order mark is dropped from a sheet; with two, the second stays in front of FILE, the line
// is not recognised and no track results. A sheet that fails to parse ends the load even with
// a.bin beside it.
INSTANTIATE_TEST_SUITE_P(
    Archives, LoadZipFailure,
    testing::Values(
        ZipFailure{"empty_archive", {}, "no disc image in zip"},
        ZipFailure{"only_readme", {text_member("readme.txt", "hello")}, "no disc image in zip"},
        ZipFailure{"only_folders", {text_member("disc/", "")}, "no disc image in zip"},
        ZipFailure{"missing_entry",
                   {text_member("d.cue", "FILE \"Gone 1.bin\"\n"), stored_member("x.bin", marked(1, 0))},
                   "missing zip entry for cue track: Gone 1.bin (in {zip})"},
        ZipFailure{"broken_sheet_no_fallback",
                   {text_member("d.cue", "FILE a.bin\nTRACK 1000\n"), stored_member("a.bin", marked(1, 0))},
                   "cue parse: bad TRACK: TRACK 1000"},
        ZipFailure{
            "empty_sheet", {text_member("d.cue", ""), stored_member("a.bin", marked(1, 0))}, "cue parse: no tracks"},
        ZipFailure{"byte_order_mark_loads",
                   {text_member("d.cue", kBom + "FILE a.bin\r\n"), stored_member("a.bin", marked(1, 0))},
                   "loaded"},
        ZipFailure{"byte_order_mark_before_invalid_bytes_loads",
                   {text_member("d.cue", kBom + "FILE a.bin\n\xFF"), stored_member("a.bin", marked(1, 0))},
                   "loaded"},
        ZipFailure{"second_byte_order_mark_stays",
                   {text_member("d.cue", kBom + kBom + "FILE a.bin\n"), stored_member("a.bin", marked(1, 0))},
                   "cue parse: no tracks"},
        ZipFailure{"lenient_sheet_loads",
                   {text_member("d.cue", "REM caf\xE9\nFILE a.bin\n\xF0\x9F"), stored_member("a.bin", marked(1, 0))},
                   "loaded"},
        ZipFailure{"track_length",
                   {text_member("d.cue", "FILE a.bin\n"), stored_member("a.bin", sector_bytes(1, 2048))},
                   "unsupported disc size 2048"},
        ZipFailure{"raw_member_empty", {stored_member("a.iso", {})}, "empty content"},
        ZipFailure{"raw_member_odd",
                   {stored_member("a.iso", std::vector<std::uint8_t>(1000, 1))},
                   "unsupported disc size 1000"},
        ZipFailure{"bad_crc_stored",
                   {with(stored_member("a.bin", marked(2, 0)), [](ZipMember& m) { m.bad_crc = true; })},
                   "io: Invalid checksum"},
        ZipFailure{"bad_crc_deflated",
                   {with(deflated_member("a.bin", marked(2, 0)), [](ZipMember& m) { m.bad_crc = true; })},
                   "io: Invalid checksum"},
        ZipFailure{"larger_than_declared",
                   {with(deflated_member("a.bin", marked(2, 0)), [](ZipMember& m) { m.declared_size = 2352; })},
                   "io: File is larger than its declared uncompressed size"},
        ZipFailure{"encrypted",
                   {with(stored_member("a.bin", marked(1, 0)), [](ZipMember& m) { m.encrypted = true; })},
                   "zip: entry a.bin: Password required to decrypt file"},
        ZipFailure{"encrypted_sheet",
                   {with(text_member("a.cue", "FILE a.bin\n"), [](ZipMember& m) { m.encrypted = true; })},
                   "zip: entry a.cue: Password required to decrypt file"},
        ZipFailure{"bzip2_method",
                   {with(stored_member("a.bin", marked(1, 0)), [](ZipMember& m) { m.method = 12; })},
                   "zip: entry a.bin: compression method not supported: Bzip2"},
        ZipFailure{"unknown_method",
                   {with(stored_member("a.bin", marked(1, 0)), [](ZipMember& m) { m.method = 77; })},
                   "zip: entry a.bin: compression method not supported: Unsupported(77)"},
        ZipFailure{"shorter_than_declared",
                   {with(stored_member("a.bin", marked(1, 0)), [](ZipMember& m) { m.declared_size = 1u << 30; })},
                   "io: invalid Zip archive: inconsistent archive structure"},
        ZipFailure{"no_data_forged_size", // the recorded CRC-32 of the empty data is right; only the size lies
                   {with(stored_member("a.bin", {}), [](ZipMember& m) { m.declared_size = 4704; })},
                   "io: invalid Zip archive: inconsistent archive structure"},
        ZipFailure{"over_one_gibibyte",
                   {with(stored_member("a.bin", marked(1, 0)), [](ZipMember& m) { m.declared_size = (1u << 30) + 1; })},
                   "zip: entry a.bin: declared size of 1073741825 bytes is over the 1 GiB limit"},
        ZipFailure{"track_over_one_gibibyte",
                   {text_member("a.cue", "FILE a.bin\n"),
                    with(stored_member("a.bin", marked(1, 0)), [](ZipMember& m) { m.declared_size = 0xFFFFFFF0; })},
                   "zip: entry a.bin: declared size of 4294967280 bytes is over the 1 GiB limit"}),
    [](const testing::TestParamInfo<ZipFailure>& param_info) { return std::string(param_info.param.name); });

// Calls the file route directly, because a missing file and a folder have no counterpart in bytes.
TEST(LoadZip, UnreadableArchives)
{
    TempDir dir;
    const std::string zip = (dir / "bad.zip").string();
    test::write_file(dir / "bad.zip", std::string_view{});
    EXPECT_EQ(result_text(load_disc_image(dir / "bad.zip")),
              "zip: " + zip + ": invalid Zip archive: Could not find central directory end");
    // Starts with a local header's signature but has no end record, so it fails just as the empty
    // file does: opening depends on the end record, not on the first bytes.
    test::write_file(dir / "bad.zip", std::string_view("PK\x03\x04 this is not really an archive"));
    EXPECT_EQ(result_text(load_disc_image(dir / "bad.zip")),
              "zip: " + zip + ": invalid Zip archive: Could not find central directory end");
    EXPECT_EQ(result_text(load_disc_image(dir / "gone.zip")), "io: No such file or directory");
    // The folder bears the .zip extension, so it is refused for being a folder and not for its
    // name.
    fs::create_directory(dir / "folder.zip");
    EXPECT_EQ(result_text(load_disc_image(dir / "folder.zip")),
              "io: not a regular file: " + (dir / "folder.zip").string());

    // A central directory that points past the end of the file.
    std::vector<std::uint8_t> bytes = test::build_zip({stored_member("a.bin", marked(1, 0))});
    // Without a comment the end record is the last 22 bytes, and its 4-byte directory offset
    // starts at byte 16, which is 6 bytes from the end. With the low two bytes set the offset is
    // at least 65535, while the archive is only about 2.5 KB long.
    bytes[bytes.size() - 6] = 0xFF; // directory offset, low byte
    bytes[bytes.size() - 5] = 0xFF;
    test::write_file(dir / "bad.zip", bytes);
    const std::string message = result_text(load_disc_image(dir / "bad.zip"));
    // Only the start of the message is fixed. rfind with position 0 returns 0 just when the text
    // begins with the prefix; the message is printed on failure.
    EXPECT_EQ(message.rfind("zip: " + zip + ": invalid Zip archive: ", 0), 0u) << message;
}

// The central directory is intact, so the archive opens and the member is found. The failure comes
// when the member is read, and the message therefore names the entry and not the archive.
TEST(LoadZip, DamagedLocalHeaderIsAnEntryError)
{
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::build_zip({stored_member("a.bin", marked(1, 0))});
    // The first local header starts at byte 0 and keeps its name length at bytes 26 and 27, low
    // byte first. The value becomes 0x7FFF, or 32767.
    bytes[26] = 0xFF; // the local header's name length: the data would start past the archive's end
    bytes[27] = 0x7F;
    test::write_file(dir / "d.zip", bytes);
    EXPECT_EQ(result_text(load_disc_image(dir / "d.zip")),
              "zip: entry a.bin: invalid Zip archive: bad local file header");
}

// Builds the layout with its fields in declaration order; the defaults mean no comment, no padding
// and nothing in front. The prefix repeats one byte value, so it cannot contain a record
// signature.
ZipLayout layout(bool zip64, std::string comment = {}, std::size_t trailing_zeros = 0, std::size_t prefix = 0)
{
    return ZipLayout{zip64, std::move(comment), trailing_zeros, std::vector<std::uint8_t>(prefix, 0x4D)};
}

// A sheet with a stored and a DEFLATE track loads in every layout that writers use around its members.
TEST(LoadZip, LayoutsThatWritersUseLoad)
{
    struct Case {
        const char* name;
        ZipLayout layout;
        bool data_descriptors;
    };
    // A complete end record for an archive with no entries. The length 22 must be given, as the
    // string would otherwise end at the first zero byte, after 4 characters. Placed at the end of
    // a comment, it is the first record met when searching backwards, and a reader that accepted
    // it would see an empty archive.
    const std::string fake_end("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    const Case cases[] = {
        {"plain", layout(false), false},
        {"zip64", layout(true), false},
        {"comment", layout(false, "made for a test"), false},
        {"end record in the comment", layout(false, "x" + fake_end), false},
        {"zip64, end record in the comment", layout(true, fake_end), false},
        {"padded to a block", layout(false, {}, 10240), false},
        {"a self-extractor's stub in front", layout(false, {}, 0, 512), false},
        {"zip64, a stub in front", layout(true, {}, 0, 4096), false},
        {"data descriptors", layout(false), true},
        {"zip64 with data descriptors", layout(true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZipMember> members = {text_member("readme.txt", "hello"),
                                          text_member("d.cue", "FILE a.bin\nFILE b.bin\n"),
                                          stored_member("a.bin", marked(3, 1)), deflated_member("b.bin", marked(2, 2))};
        // Set on each member, the unread readme included, so the whole archive is written in one
        // style.
        for (ZipMember& member : members) {
            member.data_descriptor = c.data_descriptors;
        }
        TempDir dir;
        const std::vector<std::uint8_t> bytes = test::build_zip(members, c.layout);
        test::write_file(dir / "l.zip", bytes);
        // Both routes are checked against the track data itself. load_both does not fit here
        // because it builds its archive without a layout.
        for (auto image : {load_disc_image(dir / "l.zip"), load_zip_image_from_bytes(bytes, "l.zip")}) {
            ASSERT_TRUE(image) << image.error().to_string();
            ASSERT_EQ(image->tracks().size(), 2u);
            EXPECT_EQ(image->tracks()[0].data, marked(3, 1));
            EXPECT_EQ(image->tracks()[1].data, marked(2, 2));
        }
    }
}

// Info-ZIP writes a name that is not ASCII in code page 437 and gives its UTF-8 form in a Unicode
// Path extra field (0x7075, checked by the CRC-32 of the name it stands for): the sheet's UTF-8 name
// finds it.
TEST(LoadZip, UnicodePathExtraFieldNamesTheMember)
{
    // The byte 0x82 is é in code page 437 and is not valid UTF-8 on its own.
    const std::string cp437 = "disc\x82.bin";
    const std::string utf8 = "disc\u00E9.bin";
    ZipMember track = stored_member(cp437, marked(2, 5));
    // Taken over the stored code page 437 bytes, not over the UTF-8 name. It ties the extra field
    // to the name it replaces, so a reader can tell when the field no longer belongs to that name.
    const std::uint32_t name_crc = crc32(std::span(reinterpret_cast<const std::uint8_t*>(cp437.data()), cp437.size()));
    // The field's ID 0x7075 and its size are written low byte first, then version 1. The size
    // counts the version byte, the 4 bytes of the CRC-32 and the name: "discé.bin" takes 10 bytes
    // in UTF-8, so it is 15. Only the low byte of the size is filled in, which limits the name to
    // 250 bytes.
    track.extra = {0x75, 0x70, static_cast<std::uint8_t>(5 + utf8.size()), 0, 1};
    // Appends the CRC-32 low byte first, as ZIP stores its numbers.
    for (int shift = 0; shift < 32; shift += 8) {
        track.extra.push_back(static_cast<std::uint8_t>(name_crc >> shift));
    }
    track.extra.insert(track.extra.end(), utf8.begin(), utf8.end());
    const std::vector<std::uint8_t> bytes = test::build_zip({text_member("d.cue", "FILE \"" + utf8 + "\"\n"), track});
    auto image = load_zip_image_from_bytes(bytes, "u.zip");
    ASSERT_TRUE(image) << image.error().to_string();
    EXPECT_EQ(image->tracks().at(0).data, marked(2, 5));
}

TEST(LoadZip, OnlyMembersThatAreReadAreChecked)
{
    ZipMember readme = text_member("readme.txt", "not read");
    // Spoils the local header of a member that is neither the sheet nor a track. The load must
    // still succeed, so headers are not checked for the whole archive up front.
    readme.local_signature = 0;
    TempDir dir;
    EXPECT_EQ(result_text(load_both(
                  {readme, text_member("d.cue", "FILE a.bin\n"), stored_member("a.bin", marked(1, 0))}, dir / "r.zip")),
              "loaded");
}

// Archives whose central directory, data and CRC-32 values are intact but whose local header of a member
// that the loader reads is damaged.
struct DamagedHeader {
    const char* name;
    // A function and not the bytes, so each archive is built when its test runs and not while the
    // table is being registered.
    std::function<std::vector<std::uint8_t>()> archive;
    // Compared as it stands for both routes, which works because these messages name the entry and
    // not the archive.
    std::string expected;
};

// Does for this table what the overload for ZipFailure does: GoogleTest prints the row's name
// instead of the object's bytes.
void PrintTo(const DamagedHeader& c, std::ostream* os)
{
    *os << c.name;
}

class LoadZipDamagedHeader : public testing::TestWithParam<DamagedHeader> {};

TEST_P(LoadZipDamagedHeader, IsAnEntryError)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes = GetParam().archive();
    test::write_file(dir / "h.zip", bytes);
    EXPECT_EQ(result_text(load_disc_image(dir / "h.zip")), GetParam().expected);
    // The label differs from the path used above, yet the same text is expected, so the archive's
    // name must stay out of an entry's error.
    EXPECT_EQ(result_text(load_zip_image_from_bytes(bytes, "h.zip")), GetParam().expected);
}

// A sheet and its track, the track changed by `damage` and laid out by `layout`.
std::vector<std::uint8_t> sheet_and_track(const std::function<void(ZipMember&)>& damage,
                                          const ZipLayout& zip_layout = layout(false))
{
    ZipMember track = stored_member("a.bin", marked(2, 0));
    damage(track);
    // The sheet comes first and stays intact, so loading gets as far as the track and the error
    // names a.bin.
    return test::build_zip({text_member("d.cue", "FILE a.bin\n"), track}, zip_layout);
}

// The same archive with the track's directory record pointing `back` bytes before the archive's end.
std::vector<std::uint8_t> track_recorded_before_end(std::uint64_t back)
{
    // The undamaged archive is built first to learn its size. The second build is equally long,
    // since only the value of an offset in the directory changes. With back = 22 the offset lands
    // on the end record, and 22 bytes are too few for a local header's fixed 30.
    const std::size_t size = sheet_and_track([](ZipMember&) {}).size();
    return sheet_and_track([&](ZipMember& m) { m.recorded_offset = size - back; });
}

// Expected when a whole header fits at the recorded offset but does not begin with the local
// signature. kBadHeader is for a header, or the data it leads to, that does not fit in the
// archive.
const std::string kBadSignature = "zip: entry a.bin: invalid Zip archive: bad local file header signature";
const std::string kBadHeader = "zip: entry a.bin: invalid Zip archive: bad local file header";

// Two rows depend on the layout's numbers. The sheet takes 30 + 5 + 11 = 46 bytes and the track's
// header 35 more, so its data starts at 81 and offset 100 falls inside it: a full header fits
// there, but its signature is wrong. An extra length of 200 moves the data's start by 200, while
// only two directory records of 51 bytes and the end record of 22, 124 in all, follow the data, so
// it runs past the end.
INSTANTIATE_TEST_SUITE_P(
    Archives, LoadZipDamagedHeader,
    testing::Values(
        DamagedHeader{"signature_of_track",
                      [] { return sheet_and_track([](ZipMember& m) { m.local_signature = 0x05034B50; }); },
                      kBadSignature},
        DamagedHeader{"signature_zeroed_zip64",
                      [] { return sheet_and_track([](ZipMember& m) { m.local_signature = 0; }, layout(true)); },
                      kBadSignature},
        DamagedHeader{"central_signature_with_descriptor",
                      [] {
                          return sheet_and_track([](ZipMember& m) {
                              // The signature of a central directory record: a valid ZIP
                              // signature, but not one that may stand at a local header.
                              m.local_signature = 0x02014B50;
                              m.data_descriptor = true;
                          });
                      },
                      kBadSignature},
        DamagedHeader{"signature_of_sheet",
                      [] {
                          ZipMember sheet = text_member("d.cue", "FILE a.bin\n");
                          // Differs from the right signature 0x04034B50 in its lowest bit. The
                          // sheet is read before its track, so the error names d.cue although
                          // a.bin is intact.
                          sheet.local_signature = 0x04034B51;
                          return test::build_zip({sheet, stored_member("a.bin", marked(1, 0))});
                      },
                      "zip: entry d.cue: invalid Zip archive: bad local file header signature"},
        DamagedHeader{"signature_of_deflated_image",
                      [] {
                          // There is no sheet here, so the header check is reached by way of the
                          // raw image choice, and for a DEFLATE member.
                          ZipMember image = deflated_member("a.iso", sector_bytes(2, 2048));
                          image.local_signature = 0x04034B00;
                          return test::build_zip({image});
                      },
                      "zip: entry a.iso: invalid Zip archive: bad local file header signature"},
        DamagedHeader{"offset_into_the_data",
                      [] { return sheet_and_track([](ZipMember& m) { m.recorded_offset = 100; }); }, kBadSignature},
        DamagedHeader{"header_cut_by_the_end", [] { return track_recorded_before_end(22); }, kBadHeader},
        DamagedHeader{"header_at_the_end", [] { return track_recorded_before_end(0); }, kBadHeader},
        DamagedHeader{"header_past_the_end",
                      [] { return sheet_and_track([](ZipMember& m) { m.recorded_offset = 1u << 30; }); }, kBadHeader},
        DamagedHeader{"zip64_offset_past_four_gibibytes",
                      [] {
                          // Cut to 32 bits this offset would be 16, which lies inside the archive
                          // and would give the signature message instead. It takes the ZIP64
                          // layout to record an offset of more than 32 bits.
                          return sheet_and_track(
                              [](ZipMember& m) { m.recorded_offset = (std::uint64_t{1} << 32) + 16; }, layout(true));
                      },
                      kBadHeader},
        DamagedHeader{"extra_field_past_the_end",
                      [] { return sheet_and_track([](ZipMember& m) { m.local_extra_length = 0xFFFF; }); }, kBadHeader},
        DamagedHeader{"data_pushed_past_the_end",
                      [] { return sheet_and_track([](ZipMember& m) { m.local_extra_length = 200; }); }, kBadHeader}),
    [](const testing::TestParamInfo<DamagedHeader>& param_info) { return std::string(param_info.param.name); });

// Neither member has a Unicode Path field, so the names must be decoded from code page 437.
// "D\x82.BIN" becomes "Dé.BIN", which matches the sheet's UTF-8 "dé.bin" once ASCII letter case is
// ignored. Comparing the raw bytes would fail, with 82 on one side and C3 A9 on the other.
TEST(LoadZip, NamesInCodePage437AreDecoded)
{
    TempDir dir;
    // 0x82 is "é" in code page 437; the name is not valid UTF-8 and has no UTF-8 flag.
    auto image = load_both({text_member("d\x82.cue", "FILE d\xC3\xA9.bin\n"), stored_member("D\x82.BIN", marked(1, 0))},
                           dir / "c.zip");
    EXPECT_EQ(result_text(image), "loaded");
}

} // namespace
} // namespace marvex
