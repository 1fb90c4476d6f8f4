/*
 * Holds the cue sheet parser to exact answers for ordinary, odd and malformed sheets. A table of
 * texts goes through parse_cue_sheet, and each case compares either the file name and track number
 * of every entry or the full error text. A second table looks at the tracks kept under each FILE,
 * and a last test feeds in bytes that are not valid UTF-8. The sheets are strings in memory, so
 * the files they name need not exist. Together the tables record what the parser tolerates:
 * accepting or refusing one of these sheets differently fails its case.
 */
#include "core/content/cue_sheet.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

// An empty `error` means that the sheet must parse. Empty `entries` with no error is therefore a
// real expectation: the sheet is valid and names no file. The entries give only file and number;
// their tracks are not compared here.
struct SheetCase {
    const char* name;
    std::string text;
    std::vector<CueEntry> entries; // expected when `error` is empty
    std::string error;             // the displayed error text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SheetCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseCueSheet : public testing::TestWithParam<SheetCase> {};

TEST_P(ParseCueSheet, GivesEntriesOrError)
{
    const SheetCase& c = GetParam();
    auto result = parse_cue_sheet(c.text);
    // The error text is compared whole, with the offending line in it. The return matters, as a
    // failed result has no entries to look at.
    if (!c.error.empty()) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), c.error);
        EXPECT_EQ(result.error().kind(), ContentError::Kind::Cue);
        return;
    }
    // These are ASSERTs because the loop reads through the result: it must hold a value, and the
    // sizes must agree, before entries are indexed.
    ASSERT_TRUE(result) << result.error().to_string();
    ASSERT_EQ(result->size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ((*result)[i].file, c.entries[i].file) << i;
        EXPECT_EQ((*result)[i].number, c.entries[i].number) << i;
    }
}

// These are the UTF-8 bytes of U+00A0, U+3000 and U+FEFF. The first two count as white space in
// Unicode and the last does not, which is what their cases tell apart. They are joined with +
// because a hex escape takes every hex digit after it: in "\xA0BINARY" it would swallow the B.
const std::string kNbsp = "\xC2\xA0";
const std::string kIdeographicSpace = "\xE3\x80\x80";
const std::string kBom = "\xEF\xBB\xBF";

// The keyword, in either case, needs an ASCII space behind it, so a tab or a wide space makes the
// line pass unread. An entry's number is its last TRACK, or 0 without one. Numbers run up to 255,
// with leading zeros and one plus sign allowed. A TRACK before any FILE is dropped, but a bad
// number in it still fails the sheet. Lines end at LF only: with CR alone the whole text is one
// FILE line. A leading BOM is not space, so the first line no longer starts with FILE and is lost.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ParseCueSheet,
    testing::Values(
        SheetCase{
            "basic", "FILE DISC.BIN BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", {{"DISC.BIN", 1}}, ""},
        SheetCase{"audio_track_two", "FILE \"a.wav\" WAVE\nTRACK 02 AUDIO\n", {{"a.wav", 2}}, ""},
        SheetCase{"file_without_track", "FILE a.bin BINARY\n", {{"a.bin", 0}}, ""},
        SheetCase{"last_track_wins",
                  "FILE a.bin BINARY\nTRACK 1 MODE2/2352\nTRACK 2 AUDIO\nTRACK 3 AUDIO\n",
                  {{"a.bin", 3}},
                  ""},
        SheetCase{"two_files_in_order",
                  "FILE b.bin BINARY\nTRACK 5 AUDIO\nFILE a.bin BINARY\nTRACK 6 AUDIO",
                  {{"b.bin", 5}, {"a.bin", 6}},
                  ""},
        SheetCase{"lower_case_keywords", "file a.bin binary\ntrack 1 mode2/2352\n", {{"a.bin", 1}}, ""},
        SheetCase{"tab_after_file_is_ignored", "FILE\ta.bin BINARY\n", {}, ""},
        SheetCase{"tab_after_track_is_ignored", "FILE a.bin\nTRACK\t4 AUDIO\n", {{"a.bin", 0}}, ""},
        SheetCase{"unquoted_first_word", "FILE A B.BIN BINARY\n", {{"A", 0}}, ""},
        SheetCase{"quoted_with_spaces", "FILE \"Track 01.bin\" BINARY\n", {{"Track 01.bin", 0}}, ""},
        SheetCase{"unclosed_quote_takes_rest", "FILE \"my disc.bin BINARY\n", {{"my disc.bin BINARY", 0}}, ""},
        SheetCase{"quoted_keeps_inner_spaces", "FILE \" a.bin \"\n", {{" a.bin ", 0}}, ""},
        SheetCase{"empty_quoted_name", "FILE \"\" BINARY\n", {}, "cue parse: empty FILE name"},
        SheetCase{"lone_quote", "FILE \"\n", {}, "cue parse: empty FILE name"},
        SheetCase{"track_256", "FILE a.bin\n  TRACK 256 AUDIO  \n", {}, "cue parse: bad TRACK: TRACK 256 AUDIO"},
        SheetCase{"track_plus", "FILE a.bin\nTRACK +7 AUDIO\n", {{"a.bin", 7}}, ""},
        SheetCase{"track_leading_zeros", "FILE a.bin\nTRACK 007\n", {{"a.bin", 7}}, ""},
        SheetCase{"track_255", "FILE a.bin\nTRACK 255\n", {{"a.bin", 255}}, ""},
        SheetCase{"track_many_zeros", "FILE a.bin\nTRACK 0000000000000000000001\n", {{"a.bin", 1}}, ""},
        SheetCase{"track_minus", "FILE a.bin\nTRACK -1 AUDIO\n", {}, "cue parse: bad TRACK: TRACK -1 AUDIO"},
        SheetCase{"track_letters", "FILE a.bin\ntrack X\n", {}, "cue parse: bad TRACK: track X"},
        SheetCase{"track_plus_only", "FILE a.bin\nTRACK + AUDIO\n", {}, "cue parse: bad TRACK: TRACK + AUDIO"},
        SheetCase{"track_plus_minus", "FILE a.bin\nTRACK +-1\n", {}, "cue parse: bad TRACK: TRACK +-1"},
        SheetCase{"track_before_file_ignored", "TRACK 99 MODE2/2352\nFILE a.bin\n", {{"a.bin", 0}}, ""},
        SheetCase{"track_before_file_still_checked", "TRACK ABC\nFILE a.bin\n", {}, "cue parse: bad TRACK: TRACK ABC"},
        SheetCase{
            "comments_and_short_lines", "// FILE x.bin\nREM\nFILE a.bin\n//TRACK 9\nTRACK 1\n", {{"a.bin", 1}}, ""},
        SheetCase{"other_statements",
                  "REM FILE x.bin\nCATALOG 0000\nFILE a.bin BINARY\nTRACK 2 MODE2/2352\n"
                  "INDEX 01 00:00:00\nPREGAP 00:02:00\n",
                  {{"a.bin", 2}},
                  ""},
        SheetCase{"bom_loses_first_line", kBom + "FILE a.bin\nFILE b.bin\n", {{"b.bin", 0}}, ""},
        SheetCase{"crlf", "FILE a.bin BINARY\r\nTRACK 1 AUDIO\r\nFILE b.bin\r\n", {{"a.bin", 1}, {"b.bin", 0}}, ""},
        SheetCase{"cr_only_is_one_line", "FILE a.bin BINARY\rTRACK 1 AUDIO\rFILE b.bin\r", {{"a.bin", 0}}, ""},
        SheetCase{"no_file", "REM nothing here\nTRACK 1 AUDIO\n", {}, ""}, SheetCase{"empty_text", "", {}, ""},
        SheetCase{"unicode_space_trimmed", kIdeographicSpace + "FILE a.bin" + kNbsp + "\n", {{"a.bin", 0}}, ""},
        SheetCase{"unicode_space_ends_word", "FILE a.bin" + kNbsp + "BINARY\n", {{"a.bin", 0}}, ""},
        SheetCase{"unicode_space_separates_track",
                  "FILE a.bin\nTRACK" + kIdeographicSpace + "4\n",
                  {{"a.bin", 0}},
                  ""}, // the keyword needs an ASCII space
        SheetCase{
            "unicode_space_between_words", "FILE a.bin\nTRACK " + kIdeographicSpace + "4 AUDIO\n", {{"a.bin", 4}}, ""},
        SheetCase{"bom_is_not_space", "FILE a.bin" + kBom + " BINARY\n", {{"a.bin" + kBom, 0}}, ""},
        SheetCase{"operand_trimmed_before_quote", "FILE \t \"a b.bin\"\n", {{"a b.bin", 0}}, ""},
        SheetCase{"bad_track_carries_line_as_written",
                  "FILE a\n\t track 1x Audio \n",
                  {},
                  "cue parse: bad TRACK: track 1x Audio"}),
    [](const testing::TestParamInfo<SheetCase>& param_info) { return std::string(param_info.param.name); });

// The TRACKs of each FILE with their modes and INDEX 01 positions, kept for the disc check; an INDEX
// that cannot be read is left out and never fails a sheet that loads today.
TEST(ParseCueSheetTracks, KeepModesAndIndexPositions)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<CueTrack>> tracks; // per entry
    };
    // Positions are in frames, 75 to the second: 00:12:05 is 905 and 1:02:74 is 4724. INDEX 00
    // does not set the position, and the first INDEX 01 wins over a later one. MODE1/2048 and a
    // missing mode both give Unknown. In "per_file" the INDEX under b.bin has no TRACK there and
    // must not go back to the track of a.bin. The unreadable ones have 60 seconds, 75 frames, a
    // missing field, a negative minute and an index number that is not a number.
    const std::vector<Case> cases = {
        {"modes",
         "FILE a.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\nTRACK 02 audio\nINDEX 00 00:10:00\n"
         "INDEX 01 00:12:05\nTRACK 03 MODE1/2352\nINDEX 01 1:02:74\nTRACK 04 MODE1/2048\nTRACK 05\n",
         {{{1, TrackMode::Mode2, 0},
           {2, TrackMode::Audio, 12 * 75 + 5},
           {3, TrackMode::Mode1, 62 * 75 + 74},
           {4, TrackMode::Unknown, std::nullopt},
           {5, TrackMode::Unknown, std::nullopt}}}},
        {"per_file",
         "FILE a.bin\nTRACK 1 MODE2/2352\nFILE b.bin\nINDEX 01 00:00:01\nFILE c.bin\nTRACK 7 AUDIO\n",
         {{{1, TrackMode::Mode2, std::nullopt}}, {}, {{7, TrackMode::Audio, std::nullopt}}}},
        {"first_index01_counts",
         "FILE a.bin\nTRACK 1 AUDIO\nINDEX 01 00:00:10\nINDEX 01 00:00:20\n",
         {{{1, TrackMode::Audio, 10}}}},
        {"unreadable_index_left_out",
         "FILE a.bin\nTRACK 1 AUDIO\nINDEX 01 00:60:00\nTRACK 2 AUDIO\nINDEX 01 00:00:75\nTRACK 3 AUDIO\n"
         "INDEX 01 0:0\nTRACK 4 AUDIO\nINDEX 1 -1:00:00\nTRACK 5 AUDIO\nINDEX X 00:00:01\n",
         {{{1, TrackMode::Audio, std::nullopt},
           {2, TrackMode::Audio, std::nullopt},
           {3, TrackMode::Audio, std::nullopt},
           {4, TrackMode::Audio, std::nullopt},
           {5, TrackMode::Audio, std::nullopt}}}},
    };
    for (const Case& c : cases) {
        auto result = parse_cue_sheet(c.text);
        // The result is read through below, so a sheet that fails to parse has to end the test
        // here.
        ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
        ASSERT_EQ(result->size(), c.tracks.size()) << c.name;
        for (std::size_t entry = 0; entry < c.tracks.size(); ++entry) {
            const std::vector<CueTrack>& got = (*result)[entry].tracks;
            // An entry may rightly have no tracks, as b.bin has. The count is settled first so
            // that the indexing below stays within both lists.
            ASSERT_EQ(got.size(), c.tracks[entry].size()) << c.name << " entry " << entry;
            for (std::size_t i = 0; i < got.size(); ++i) {
                // The message gives the case, then entry and track counted from 0, as in "modes
                // 0/3".
                EXPECT_EQ(got[i].number, c.tracks[entry][i].number) << c.name << " " << entry << "/" << i;
                EXPECT_EQ(got[i].mode, c.tracks[entry][i].mode) << c.name << " " << entry << "/" << i;
                EXPECT_EQ(got[i].index01, c.tracks[entry][i].index01) << c.name << " " << entry << "/" << i;
            }
        }
    }
}

TEST(ParseCueSheetBytes, ToleratesInvalidUtf8)
{
    // Invalid bytes are neither space nor a crash; they are kept in names as written.
    const std::string text = "FILE \xFF\xFE.bin\xC3\nTRACK 1\xE2\x80\n\xF0\x9F";
    // The sheet fails for its TRACK line and not for its file name. E2 80 is the start of an
    // unfinished character, so it is not trimmed as space but stays part of the number, which then
    // cannot be read.
    auto result = parse_cue_sheet(text);
    ASSERT_FALSE(result);
    // The error carries the line with its broken bytes unchanged, neither replaced nor cut.
    EXPECT_EQ(result.error().to_string(), "cue parse: bad TRACK: TRACK 1\xE2\x80");
    // With no TRACK line the same name is accepted. The lone C3 on the last line is no statement
    // the parser knows and is passed over, while the C3 that ends the name is kept.
    auto names = parse_cue_sheet("FILE \xFF\xFE.bin\xC3\n\xC3");
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ((*names)[0].file, "\xFF\xFE.bin\xC3");
}

} // namespace
} // namespace marvex
