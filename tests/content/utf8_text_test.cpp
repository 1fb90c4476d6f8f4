/*
 * Runs the UTF-8 helpers on byte strings at the edges of the encoding. Strict checking and lossy
 * decoding share one table, so a change that moves an error position or alters the number of
 * replacement characters shows up beside the other result. The later tests cover a leading byte
 * order mark, the white-space set, and the trimming and word splitting that treat multi-byte
 * spaces as separators.
 */
#include "core/common/utf8_text.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

// The span points into `text` and owns nothing, so the string must outlive it.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Utf8Case {
    std::string bytes;
    const char* strict_error; // nullptr when valid
    std::string lossy;
};

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf8, StrictMessagesAndLossyDecoding)
{
    // "Invalid" means a wrong byte ends the sequence, "incomplete" that the text stops inside one
    // that was good so far. Lossy decoding gives one replacement for each longest prefix that
    // could have begun a character: E2 82 before "z" gives one, but E0 80 80 gives three, because
    // 80 cannot follow E0 and each byte then fails alone.
    const Utf8Case cases[] = {
        {"plain", nullptr, "plain"},
        {"\xC3\xA9t\xC3\xA9", nullptr, "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x98\x80", nullptr, "\xF0\x9F\x98\x80"},
        {"\xF4\x8F\xBF\xBF", nullptr, "\xF4\x8F\xBF\xBF"}, // U+10FFFF
        {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2", "ab" + kReplacement},
        {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0", kReplacement + kReplacement},
        {"\xC1\xBF", "invalid utf-8 sequence of 1 bytes from index 0", kReplacement + kReplacement},
        {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0",
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0", kReplacement},
        {"x\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 1", // overlong 3-byte form
         "x" + kReplacement + kReplacement + kReplacement},
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0", // surrogate
         kReplacement + kReplacement + kReplacement},
        {"\xF0\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0",
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0",
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"\xE2\x82z", "invalid utf-8 sequence of 2 bytes from index 0", kReplacement + "z"},
        {"ok\xF0\x9F\x98z", "invalid utf-8 sequence of 3 bytes from index 2", "ok" + kReplacement + "z"},
        {"\xC3(", "invalid utf-8 sequence of 1 bytes from index 0", kReplacement + "("},
        {"abc\xC3", "incomplete utf-8 byte sequence from index 3", "abc" + kReplacement},
        {"\xE2\x82", "incomplete utf-8 byte sequence from index 0", kReplacement},
        {"\xC3\xA9\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 2", "\xC3\xA9" + kReplacement},
        {"\xE2\x82\xC3\xA9", "invalid utf-8 sequence of 2 bytes from index 0", kReplacement + "\xC3\xA9"},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const auto error = find_utf8_error(bytes_of(c.bytes));
        if (c.strict_error == nullptr) {
            EXPECT_FALSE(error);
        } else {
            // An assertion, because the next line dereferences the error.
            ASSERT_TRUE(error);
            EXPECT_EQ(utf8_error_message(*error), c.strict_error);
        }
        // Checked for valid input too, which must come back byte for byte.
        EXPECT_EQ(decode_utf8_lossy(bytes_of(c.bytes)), c.lossy);
    }
}

TEST(Utf8, OneLeadingByteOrderMarkIsDropped)
{
    const std::string bom = "\xEF\xBB\xBF";
    // Position and completeness both matter: two marks lose just the first, a mark after "x" or a
    // space stays, and so do two of its three bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {bom, ""},
        {bom + "FILE a.bin", "FILE a.bin"},
        {bom + bom + "x", bom + "x"},
        {"x" + bom, "x" + bom},
        {" " + bom + "x", " " + bom + "x"},
        {"\xEF\xBB", "\xEF\xBB"},
        {"\xEF\xBB\xBEx", "\xEF\xBB\xBEx"},
        {"\xFE\xFFx", "\xFE\xFFx"}, // a UTF-16 mark is not a UTF-8 one
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(without_byte_order_mark(text), expected) << testing::PrintToString(text);
    }
}

TEST(Utf8, WhiteSpaceSet)
{
    const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                               0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (const char32_t c : spaces) {
        // The cast prints the code point as a number; C++20 deletes char32_t output to a narrow
        // stream.
        EXPECT_TRUE(is_unicode_white_space(c)) << static_cast<unsigned>(c);
    }
    // Mostly neighbours of the accepted ranges, such as 0x08 and 0x0E around 0x09 to 0x0D, plus
    // characters that resemble spaces, such as the zero-width 0x200B and 0xFEFF.
    const char32_t others[] = {0x00,   0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84,   0x86,
                               0x180E, 0x1FFF, 0x200B, 0x2027, 0x202A, 0x2060, 0xFEFF, 0x3001};
    for (const char32_t c : others) {
        EXPECT_FALSE(is_unicode_white_space(c)) << static_cast<unsigned>(c);
    }
}

TEST(Utf8, TrimAndWords)
{
    // The ends hold U+3000, U+0085 and U+2028 in UTF-8; the space between the letters stays.
    EXPECT_EQ(trim_white_space("\xE3\x80\x80 \t a b \xC2\x85\xE2\x80\xA8"), "a b");
    // The byte order mark is not white space, so trimming keeps it. The literal is split because
    // "a" is a hex digit and would extend the \xBF escape.
    EXPECT_EQ(trim_white_space("\xEF\xBB\xBF"
                               "a"),
              "\xEF\xBB\xBF"
              "a");
    EXPECT_EQ(trim_white_space(" \x80 "), "\x80");         // a stray byte is not space
    EXPECT_EQ(trim_white_space("a\xE3\x80"), "a\xE3\x80"); // nor an incomplete tail
    EXPECT_EQ(trim_white_space(" \xE2\x80\x80 "), "");
    // Words count from 0, and the two no-break spaces act as one separator.
    EXPECT_EQ(nth_word("TRACK\xC2\xA0\xC2\xA0"
                       "12 AUDIO",
                       1),
              "12");
    // Leading and trailing spaces make no empty words, so index 0 is the only one here.
    EXPECT_EQ(nth_word("  one  ", 1), std::nullopt);
    // The length is in bytes and stops before the U+2003 space.
    EXPECT_EQ(first_word_length("ab\xE2\x80\x83"
                                "cd"),
              2u);
}

} // namespace
} // namespace marvex
