// DAT files: what a Logiqx DAT gives, the malformed ones refused with their reason, and a checked
// disc's files compared with the entries.
#include "core/check/dat_file.hpp"
#include "core/check/dat_match.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace marvex::check {
namespace {

Result<DatFile, DatError> parse(std::string_view text)
{
    return parse_dat({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The delimiter dat is needed because names ending in "(Japan)" put a bracket right before a
// quote, which would end a plain raw string. The text mixes game and machine elements, hashes in
// upper and lower case, and roms that lack some of the hashes.
constexpr std::string_view kDat = R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
  <header><name>Sony - Playdia</name><description>x</description></header>
  <game name="Alpha &amp; Omega (Japan)">
    <category>Games</category>
    <description>Alpha</description>
    <rom name="Alpha &amp; Omega (Japan).cue" size="97" crc="0bd6d5bb"/>
    <rom name="Alpha &amp; Omega (Japan) (Track 1).bin" size="4704" crc="CBF43926"
         md5="25f9e794323b453885f5181f1b624d0b" sha1="f7c3bc1d808e04732adf679965ccc34ca7ae3441"/>
    <rom name="Alpha &amp; Omega (Japan) (Track 2).bin" size="2352" crc="00000001"/>
  </game>
  <machine name="Beta"><rom name="beta.bin" size="0" sha1="DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"/></machine>
</datafile>
)dat";

TEST(DatFile, ReadsGamesAndRoms)
{
    auto dat = parse(kDat);
    ASSERT_TRUE(dat) << dat.error().message;
    // The roms form one flat list in document order over both games; the indices below count
    // through it, so roms[3] is the machine's rom.
    ASSERT_EQ(dat->roms.size(), 4u);
    const DatRom& track1 = dat->roms[1];
    EXPECT_EQ(track1.game, "Alpha & Omega (Japan)");
    EXPECT_EQ(track1.name, "Alpha & Omega (Japan) (Track 1).bin");
    EXPECT_EQ(track1.size, 4704u);
    EXPECT_EQ(track1.crc32, 0xCBF43926u);
    // The optional hashes must be present before they are dereferenced. Digest bytes keep the
    // order of the text: the md5 starts with 25, the sha1 ends with 41.
    ASSERT_TRUE(track1.md5 && track1.sha1);
    EXPECT_EQ((*track1.md5)[0], 0x25);
    EXPECT_EQ((*track1.sha1)[19], 0x41);
    // A hash the DAT does not give stays empty instead of becoming a digest of zeros.
    EXPECT_FALSE(dat->roms[2].md5);
    EXPECT_EQ(dat->roms[3].game, "Beta");
    EXPECT_EQ((*dat->roms[3].sha1)[0], 0xDA);
}

TEST(DatFile, MalformedDatsAreRefusedWithTheirReason)
{
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    const Case cases[] = {
        {"", "not a Logiqx DAT: no <datafile> element"},
        {"<?xml version=\"1.0\"?>\n<!-- nothing -->\n", "not a Logiqx DAT: no <datafile> element"},
        {"junk<datafile/>", "not a Logiqx DAT: text outside the <datafile> element"},
        {"<datafile><game name=\"a\"><rom name=\"x\" size=\"1\"/></game></datafile>&amp;",
         "not a Logiqx DAT: text outside the <datafile> element"},
        {"<datafile><game name=\"a\" name=\"b\"/></datafile>", "game 1 gives name twice"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"1\" size=\"2\"/></game></datafile>",
         "a rom of game \"g\" gives size twice"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"1\" crc=\"0\"</game></datafile>",
         "line 1, column 56: Error parsing start element tag"},
        {"<datafile>\n  <game name=\"a\">\n  <rom name=\"x\" size=\"1\"></game>\n</datafile>",
         "line 3, column 28: Start-end tags mismatch"},
        {"<datafile><game name=\"a\"><rom name=\"x\" size=\"1\"/></game></datafile>trailing",
         "not a Logiqx DAT: text outside the <datafile> element"},
        {"<mame><game name=\"a\"/></mame>", "not a Logiqx DAT: the root element is <mame>, not <datafile>"},
        {"<datafile/><datafile/>", "not a Logiqx DAT: more than one root element"},
        {"<datafile><header/></datafile>", "the DAT lists no rom"},
        {"<datafile><game><rom name=\"x\" size=\"1\"/></game></datafile>", "game 1 has no name"},
        {"<datafile><game name=\"g\"><rom size=\"1\"/></game></datafile>", "a rom of game \"g\" has no name"},
        {"<datafile><game name=\"g\"><rom name=\"x\"/></game></datafile>",
         "rom \"x\" of game \"g\": size \"\" is not a decimal number"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"-1\"/></game></datafile>",
         "rom \"x\" of game \"g\": size \"-1\" is not a decimal number"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"+1\"/></game></datafile>",
         "rom \"x\" of game \"g\": size \"+1\" is not a decimal number"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"18446744073709551616\"/></game></datafile>",
         "rom \"x\" of game \"g\": size \"18446744073709551616\" is not a decimal number"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"1\" crc=\"1234567\"/></game></datafile>",
         "rom \"x\" of game \"g\": crc \"1234567\" is not 8 hexadecimal digits"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"1\" md5=\"zz\"/></game></datafile>",
         "rom \"x\" of game \"g\": md5 \"zz\" is not 32 hexadecimal digits"},
        {"<datafile><game name=\"g\"><rom name=\"x\" size=\"1\" sha1=\"0123456789abcdef0123456789abcdef0123456g\"/>"
         "</game></datafile>",
         "rom \"x\" of game \"g\": sha1 \"0123456789abcdef0123456789abcdef0123456g\" is not 40 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto dat = parse(c.text);
        ASSERT_FALSE(dat);
        EXPECT_EQ(dat.error().message, c.message);
    }
}

// Hashes not set here keep their defaults. They do not decide a verdict in these tests, because
// the entries made by rom() give no md5 or sha1.
FileCheck file_named(std::string name, std::uint64_t size, std::uint32_t crc, std::uint8_t sha1_first = 0)
{
    FileCheck file;
    file.name = std::move(name);
    file.hashes.size = size;
    file.hashes.crc32 = crc;
    file.hashes.sha1[0] = sha1_first;
    return file;
}

// An entry without md5 and sha1, so that only size and CRC can identify the contents; with crc
// empty too, it has just a name and a size.
DatRom rom(std::string game, std::string name, std::uint64_t size, std::optional<std::uint32_t> crc)
{
    return DatRom{std::move(game), std::move(name), size, crc, std::nullopt, std::nullopt};
}

TEST(DatMatch, FilesAreMatchedByHashesThenByName)
{
    DatFile dat;
    // The rom numbers expected below are positions in this list, so an entry added anywhere but at
    // the end shifts them. Entry 0 has the size and CRC of entry 2 but another game: renamed.bin
    // must still go to entry 2.
    dat.roms = {rom("Other", "a.bin", 100, 0x11),
                rom("Disc", "Disc.cue", 90, 0x99),
                rom("Disc", "Disc (Track 1).bin", 100, 0x11),
                rom("Disc", "Disc (Track 2).bin", 50, 0x22),
                rom("Disc", "Disc (Track 3).bin", 60, 0x33),
                rom("Disc", "Disc (Track 4).bin", 70, 0x44),
                rom("Disc", "Disc (Track 5).bin", 80, std::nullopt)};
    DiscCheck disc;
    // The directory in sub/ must not stand in the way of a match by name.
    disc.files = {file_named("renamed.bin", 100, 0x11),           // hashes: Track 1, in the disc's game
                  file_named("sub/Disc (Track 2).bin", 51, 0x22), // by name: another size
                  file_named("DISC (TRACK 3).BIN", 60, 0x34),     // by name, any case: same size, other CRC
                  file_named("Disc (Track 5).bin", 80, 0),        // a size alone never matches
                  file_named("extra.bin", 10, 0x55)};
    const DatComparison comparison = compare_with_dat(disc, dat);
    EXPECT_EQ(comparison.game, "Disc");
    ASSERT_EQ(comparison.files.size(), 5u);
    EXPECT_EQ(comparison.files[0].verdict, DatVerdict::Matches);
    EXPECT_EQ(comparison.files[0].rom, 2u);
    EXPECT_EQ(comparison.files[1].verdict, DatVerdict::SizeDiffers);
    EXPECT_EQ(comparison.files[1].rom, 3u);
    EXPECT_EQ(comparison.files[2].verdict, DatVerdict::HashesDiffer);
    EXPECT_EQ(comparison.files[2].rom, 4u);
    // The entry gives a CRC but no md5 or sha1, and a hash it does not give is not reported as
    // differing.
    EXPECT_TRUE(comparison.files[2].crc32_differs);
    EXPECT_FALSE(comparison.files[2].md5_differs || comparison.files[2].sha1_differs);
    // The sizes are equal, but the entry has no hash to confirm the contents, so the verdict is a
    // difference and not a match.
    EXPECT_EQ(comparison.files[3].verdict, DatVerdict::HashesDiffer);
    EXPECT_EQ(comparison.files[4].verdict, DatVerdict::NotInDat);
    EXPECT_FALSE(comparison.files[4].rom);
    // Track 4 is no file's; the sheet does not count.
    EXPECT_EQ(comparison.missing, std::vector<std::size_t>{5});
    EXPECT_FALSE(all_match(comparison));
}

TEST(DatMatch, AWholeDiscMatches)
{
    DatFile dat;
    // Entries 1 and 2 agree in size and CRC, and the files come in the opposite order; taking the
    // first entry with fitting hashes would swap the tracks.
    dat.roms = {rom("Disc", "Disc.cue", 90, 0x99), rom("Disc", "Disc (Track 1).bin", 100, 0x11),
                rom("Disc", "Disc (Track 2).bin", 100, 0x11)};
    DiscCheck disc;
    // Two tracks with the same bytes take the entries of their own names.
    disc.files = {file_named("Disc (Track 2).bin", 100, 0x11), file_named("Disc (Track 1).bin", 100, 0x11)};
    const DatComparison comparison = compare_with_dat(disc, dat);
    EXPECT_EQ(comparison.files.at(0).rom, 2u);
    EXPECT_EQ(comparison.files.at(1).rom, 1u);
    // The cue sheet has no file here, yet nothing is missing and the disc counts as a full match.
    EXPECT_TRUE(comparison.missing.empty());
    EXPECT_TRUE(all_match(comparison));
}

TEST(DatMatch, NoGameFitsAStrangeDisc)
{
    DatFile dat;
    // Size, CRC and name all differ from the disc's file, so nothing ties the disc to this game.
    dat.roms = {rom("Disc", "Disc.bin", 100, 0x11)};
    DiscCheck disc;
    disc.files = {file_named("mine.bin", 5, 0x1)};
    const DatComparison comparison = compare_with_dat(disc, dat);
    EXPECT_FALSE(comparison.game);
    EXPECT_EQ(comparison.files.at(0).verdict, DatVerdict::NotInDat);
    // With no game chosen, no entries are listed as missing. An empty list therefore does not mean
    // success by itself; all_match still says no because of the unmatched file.
    EXPECT_TRUE(comparison.missing.empty());
    EXPECT_FALSE(all_match(comparison));
}

} // namespace
} // namespace marvex::check
