#pragma once
// ASCII-only text helpers for the strict parts of the formats and the command line: decimal numbers
// and letter case. Nothing here looks at the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvex {

// A decimal unsigned number: one optional leading '+', then digits only, at most `max`.
std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max);

// The ASCII letters lower-cased (upper-cased); every other byte stays, so byte positions stay.
char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

} // namespace marvex
