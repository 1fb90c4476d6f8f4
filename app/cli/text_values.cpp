/*
 * Converts and checks command-line text byte by byte: only ASCII digits and letters are
 * interpreted, so UTF-8 sequences pass through lower-casing untouched, and validity means that
 * find_utf8_error reports nothing.
 */
#include "app/cli/text_values.hpp"

#include "core/common/utf8_text.hpp"

namespace marvex {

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
        // Tested before multiplying, so nothing wraps: with max 255 and value 25, digit 5 passes
        // (250 / 10 = 25) but digit 6 fails (249 / 10 = 24).
        if (digit > max || value > (max - digit) / 10) {
            return std::nullopt; // value * 10 + digit would exceed max
        }
        value = value * 10 + digit;
    }
    return value;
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
    return !find_utf8_error({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).has_value();
}

} // namespace marvex
