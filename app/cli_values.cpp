/*
 * Handles UTF-8 text with a single decoder, decode_at, on which both the trimming and the validity
 * check are built. It signals a bad sequence with 0xFFFFFFFF, which lies above the last code
 * point, so no valid character can be mistaken for it. On such a sequence trim_unicode stops and
 * keeps the bytes, while is_valid_utf8 rejects the whole text.
 */
#include "cli_values.hpp"

#include <array>

namespace marvex {
namespace {

// Decodes the code point at `pos` of valid UTF-8 text and its byte length; 0xFFFFFFFF when the
// text is not valid there.
std::pair<std::uint32_t, std::size_t> decode_at(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to the error branch, as
    // do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return {0xFFFFFFFFu, 1};
    }
    if (pos + length > text.size()) {
        return {0xFFFFFFFFu, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return {0xFFFFFFFFu, 1};
        }
        // Each continuation byte adds six bits: E3 80 80 goes 0x3, 0xC0, 0x3000.
        cp = (cp << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    // The lead byte ranges still let through E0 80 80 (zero in three bytes), surrogates such as ED
    // A0 80, and F4 90 80 80, which is 0x110000.
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {0xFFFFFFFFu, 1};
    }
    return {cp, length};
}

bool is_unicode_space(std::uint32_t cp)
{
    constexpr std::array<std::uint32_t, 9> singles{0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    if ((cp >= 0x09 && cp <= 0x0D) || (cp >= 0x2000 && cp <= 0x200A)) {
        return true;
    }
    for (std::uint32_t single : singles) {
        if (cp == single) {
            return true;
        }
    }
    return false;
}

// Byte length of the white-space code point ending at `end` (exclusive), or 0.
std::size_t space_before(std::string_view text, std::size_t end)
{
    // Three bytes back are enough, because no code point in is_unicode_space needs more. The size
    // must equal `len` so that the character ends exactly at `end`: for a final C3 A0 the lone A0
    // fails, then both bytes decode to U+00E0, which is no space.
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        const auto [cp, size] = decode_at(text, end - len);
        if (cp != 0xFFFFFFFFu && size == len) {
            return is_unicode_space(cp) ? len : 0;
        }
    }
    return 0;
}

} // namespace

std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The first test keeps max - digit from wrapping below zero when max is under 10.
        if (digit > max || value > (max - digit) / 10) {
            return std::nullopt; // value * 10 + digit would exceed max
        }
        value = value * 10 + digit;
    }
    return value;
}

std::string_view trim_unicode(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto [cp, size] = decode_at(text, begin);
        if (cp == 0xFFFFFFFFu || !is_unicode_space(cp)) {
            break;
        }
        begin += size;
    }
    std::size_t end = text.size();
    // The bound at `begin` matters for text that is all white space: the first loop has consumed
    // it, and the result is empty.
    while (end > begin) {
        const std::size_t size = space_before(text, end);
        if (size == 0) {
            break;
        }
        end -= size;
    }
    return text.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [cp, size] = decode_at(text, pos);
        if (cp == 0xFFFFFFFFu) {
            return false;
        }
        pos += size;
    }
    return true;
}

} // namespace marvex
