/*
 * Checks, repairs and splits UTF-8 text, with decode_at as the single decoder beneath it all.
 * find_utf8_error stops at the first sequence that is not valid, while decode_utf8_lossy replaces
 * it and goes on. The trimming and word functions ask is_space_at about one character at a time
 * and return views into the caller's text, so that text must outlive the results. Every step moves
 * forward by at least one byte, which is what ends the loops on broken input.
 */
#include "core/common/utf8_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace marvex {

namespace {

enum class SequenceStatus : std::uint8_t { Valid, Invalid, Incomplete };

// One step of a strict decoder at `bytes[at]` (which must exist). For Valid, `length` is the width and
// `code_point` the value; for Invalid, `length` is the number of bytes consumed before the wrong one
// (at least 1); for Incomplete, the input ended after `length` good bytes.
struct Sequence {
    SequenceStatus status;
    std::size_t length;
    char32_t code_point;
};

// The lead byte fixes the width, the first value bits and the range allowed for the second byte;
// later bytes may be anything from 0x80 to 0xBF. A status other than Valid carries code point 0,
// which callers must not use.
Sequence decode_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80) {
        return {SequenceStatus::Valid, 1, lead};
    }
    std::size_t width = 0;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    char32_t value = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. Like a
    // lone continuation byte, they end in the Invalid branch below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        width = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        width = 3;
        value = lead & 0x0F;
        second_low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        second_high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        width = 4;
        value = lead & 0x07;
        second_low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        second_high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return {SequenceStatus::Invalid, 1, 0};
    }
    for (std::size_t k = 1; k < width; ++k) {
        if (at + k >= bytes.size()) {
            return {SequenceStatus::Incomplete, k, 0};
        }
        const std::uint8_t c = bytes[at + k];
        const std::uint8_t low = k == 1 ? second_low : 0x80;
        const std::uint8_t high = k == 1 ? second_high : 0xBF;
        // The wrong byte is not counted, so decoding resumes at it: in E2 82 41 the length is 2
        // and 0x41 is then read as 'A'.
        if (c < low || c > high) {
            return {SequenceStatus::Invalid, k, 0};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (c & 0x3F);
    }
    return {SequenceStatus::Valid, width, value};
}

std::span<const std::uint8_t> as_bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Sets `length` in either case, so callers can step over the character whatever the answer. A byte
// where no valid sequence starts is a non-space of length 1.
bool is_space_at(std::string_view text, std::size_t at, std::size_t& length)
{
    const Sequence seq = decode_at(as_bytes(text), at);
    if (seq.status != SequenceStatus::Valid) {
        length = 1;
        return false;
    }
    length = seq.length;
    return is_unicode_white_space(seq.code_point);
}

} // namespace

std::optional<Utf8Error> find_utf8_error(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Sequence seq = decode_at(bytes, at);
        if (seq.status == SequenceStatus::Invalid) {
            // For 61 62 FF this gives index 2 and length 1.
            return Utf8Error{at, seq.length};
        }
        if (seq.status == SequenceStatus::Incomplete) {
            return Utf8Error{at, std::nullopt};
        }
        at += seq.length;
    }
    return std::nullopt;
}

std::string utf8_error_message(const Utf8Error& error)
{
    if (error.error_len) {
        return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error.error_len, error.valid_up_to);
    }
    return fmt::format("incomplete utf-8 byte sequence from index {}", error.valid_up_to);
}

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    // Enough for valid input; a three-byte replacement for a single bad byte can make the string
    // grow beyond it.
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Sequence seq = decode_at(bytes, at);
        if (seq.status == SequenceStatus::Valid) {
            out.append(reinterpret_cast<const char*>(bytes.data() + at), seq.length);
        } else {
            out += kReplacement;
        }
        // For an incomplete tail the length covers all the remaining bytes, so the tail yields one
        // replacement and the loop ends.
        at += seq.length;
    }
    return out;
}

std::string_view without_byte_order_mark(std::string_view text)
{
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

bool is_unicode_white_space(char32_t c)
{
    // U+2000..U+200A are tested as a range below.
    static constexpr std::array<char32_t, 14> kSingles = {0x09, 0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                                          0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    return (c >= 0x2000 && c <= 0x200A) || std::find(kSingles.begin(), kSingles.end(), c) != kSingles.end();
}

std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t length = 0;
    while (begin < text.size() && is_space_at(text, begin, length)) {
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the lead byte of the last character (at most 3 continuation bytes).
        std::size_t start = end - 1;
        // Stops after four bytes, the longest sequence there is, or at `begin`, so that the part
        // already trimmed is not entered.
        while (start > begin && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        // The text is cut at `end` so that decoding cannot run into bytes already removed. The
        // length check catches stray bytes: in 20 80 the step back reaches the space, but its
        // length of 1 does not reach `end`, so 0x80 counts as non-space and trimming stops.
        if (!is_space_at(text.substr(0, end), start, length) || start + length != end) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Returns 0 when the text is empty or starts with white space, and the whole size when it has no
// white space.
std::size_t first_word_length(std::string_view text)
{
    std::size_t at = 0;
    std::size_t length = 0;
    while (at < text.size() && !is_space_at(text, at, length)) {
        at += length;
    }
    return at;
}

std::optional<std::string_view> nth_word(std::string_view text, std::size_t index)
{
    std::size_t at = 0;
    std::size_t length = 0;
    // For "a  bc" and index 1, the first pass steps over "a" and lowers the index to 0; the second
    // skips both spaces and returns "bc". Text that runs out first gives none, so an empty word is
    // never returned.
    for (;;) {
        while (at < text.size() && is_space_at(text, at, length)) {
            at += length;
        }
        if (at >= text.size()) {
            return std::nullopt;
        }
        const std::size_t word = first_word_length(text.substr(at));
        if (index == 0) {
            return text.substr(at, word);
        }
        --index;
        at += word;
    }
}

bool is_valid_utf8(std::string_view text)
{
    return !find_utf8_error({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).has_value();
}

} // namespace marvex
