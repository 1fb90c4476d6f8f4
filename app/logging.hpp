#pragma once
#include "platform/console.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace marvex {

// Installs the process-wide logger on standard error: the default filter is "info" ("debug" with
// `debug_logging`); SPDLOG_LEVEL replaces it entirely when set and not empty. Colours follow
// MARVEX_LOG_STYLE (auto, always, never) and NO_COLOR, drawn the way the console takes them. A value
// of either variable that cannot be used is warned about once, and the default is used instead.
void init_logging(bool debug_logging, ColourMethod colours = ColourMethod::EscapeSequences);

// Why an SPDLOG_LEVEL value cannot be used (an unknown level or target name, or more than 512
// characters, which the filter syntax ignores); none when it can. The syntax: comma-separated
// items, each a level for every target or TARGET=LEVEL; level names in any letter case.
std::optional<std::string> log_filter_problem(std::string_view filter);

} // namespace marvex
