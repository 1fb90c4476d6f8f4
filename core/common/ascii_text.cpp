/*
 * Parses decimal numbers and folds or compares letter case with plain character ranges, so bytes
 * outside the ASCII letters keep their value.
 */
#include "core/common/ascii_text.hpp"

namespace marvex {

std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max)
{
    // Only one sign is dropped: "++5" then fails the digit test, and "+" alone the empty test.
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
        // Testing before multiplying keeps value from overflowing, and digit > max comes first so
        // that max - digit cannot wrap. With max 255, after 25 a 5 passes (250 / 10 = 25) and a 6
        // fails (249 / 10 = 24).
        if (digit > max || value > (max - digit) / 10) {
            return std::nullopt; // value * 10 + digit would exceed max
        }
        value = value * 10 + digit;
    }
    return value;
}

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = ascii_lower(c);
    }
    return out;
}

std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace marvex
