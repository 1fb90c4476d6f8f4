#pragma once
// Small text helpers of the command line: strict decimal numbers and ASCII lower case. Unicode
// trimming and UTF-8 checks come from core/common's text helpers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvex {

// A decimal unsigned number: one optional leading '+', then digits only, at most `max`.
std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max);

// Lower-cases the ASCII letters only.
std::string ascii_lower(std::string_view text);

bool is_valid_utf8(std::string_view text);

} // namespace marvex
