#pragma once
// Small text helpers of the command line: strict decimal numbers, Unicode trimming, UTF-8 checks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvex {

// A decimal unsigned number: one optional leading '+', then digits only, at most `max`.
std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max);

// Removes leading and trailing Unicode white space from UTF-8 text.
std::string_view trim_unicode(std::string_view text);

// Lower-cases the ASCII letters only.
std::string ascii_lower(std::string_view text);

bool is_valid_utf8(std::string_view text);

} // namespace marvex
