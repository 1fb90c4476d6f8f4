/*
 * Builds one spdlog sink for the error output and a logger per target that writes through it, then
 * sets the levels. init_logging settles the colour mode first, because the sink is created with
 * it, registers the loggers next, and applies the level filter last, since the filter acts on
 * registered loggers. log_filter_problem checks the filter text beforehand and returns its finding
 * as words instead of logging it. Complaints about either variable are held back until a logger
 * exists to print them.
 */
#include "app/logging.hpp"

#include "core/common/log.hpp"

#include <spdlog/cfg/helpers.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace marvex {
namespace {

constexpr std::array<const char*, 3> kTargets{kLogMain, kLogGamepad, kLogPlayer};

// The style asked for; `problem` is set when the value is not one of the three (auto is used).
spdlog::color_mode colour_mode(const char* style, std::string& problem)
{
    // Unset and empty are treated alike as auto, so an empty variable causes no warning.
    const std::string_view chosen = (style != nullptr && style[0] != '\0') ? style : "auto";
    if (chosen == "always") {
        return spdlog::color_mode::always;
    }
    if (chosen == "never") {
        return spdlog::color_mode::never;
    }
    // There is no return here: a value that is not understood goes on to the NO_COLOR check, just
    // as auto does.
    if (chosen != "auto") {
        problem = fmt::format("MARVEX_LOG_STYLE={} is not auto, always or never; using auto", chosen);
    }
    // Reached only when the style is not an explicit always or never, so MARVEX_LOG_STYLE=always
    // wins over NO_COLOR. An empty NO_COLOR counts as unset.
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && no_color[0] != '\0') {
        return spdlog::color_mode::never;
    }
    return spdlog::color_mode::automatic;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    // The search from the end cannot fail here, because a character that is not blank was already
    // found from the front.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool is_level_name(std::string_view name)
{
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    // from_str answers off for a name it does not know, so the real "off" has to be accepted
    // before that answer can be read as unknown.
    return lowered == "off" || spdlog::level::from_str(lowered) != spdlog::level::off;
}

} // namespace

std::optional<std::string> log_filter_problem(std::string_view filter)
{
    if (filter.size() > 512) {
        return std::string("longer than 512 characters");
    }
    std::size_t start = 0;
    // The bound is inclusive so that the text after the last comma is looked at even when empty.
    // For "info," (size 5) the comma is at 4, start becomes 5, the empty item is skipped, start
    // becomes 6 and the loop ends.
    while (start <= filter.size()) {
        const std::size_t comma = std::min(filter.find(',', start), filter.size());
        const std::string_view item = filter.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) {
            continue; // ",," and a trailing comma are allowed
        }
        const std::size_t equals = item.find('=');
        const std::string_view level = trimmed(equals == std::string_view::npos ? item : item.substr(equals + 1));
        if (equals != std::string_view::npos) {
            const std::string_view target = trimmed(item.substr(0, equals));
            // An empty target, as in "=debug", passes this test; only its level is checked.
            if (!target.empty() && std::find(kTargets.begin(), kTargets.end(), target) == kTargets.end()) {
                return fmt::format("unknown target '{}' (targets: {})", target, fmt::join(kTargets, ", "));
            }
        }
        if (!is_level_name(level)) {
            return fmt::format("unknown level '{}' (levels: trace, debug, info, warn, error, critical, off)", level);
        }
    }
    return std::nullopt;
}

void init_logging(bool debug_logging, ColourMethod colours)
{
    std::string style_problem;
    const auto mode = colour_mode(std::getenv("MARVEX_LOG_STYLE"), style_problem);
    auto sink = error_log_sink(mode, colours);
    // "[2026-12-13T15:41:57Z info marvex] Loading disc.cue": time (UTC), level, target, message; a line
    // feed ends the line on every system, as the error report's lines.
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%dT%H:%M:%SZ %^%l%$ %n] %v",
                                                                    spdlog::pattern_time_type::utc, "\n"));

    // Registering a name that is already taken throws, so earlier loggers are dropped first; this
    // also lets the function run more than once.
    spdlog::drop_all();
    for (const char* name : kTargets) {
        auto logger = std::make_shared<spdlog::logger>(name, sink);
        spdlog::register_logger(logger);
        if (std::string_view(name) == kLogMain) {
            spdlog::set_default_logger(logger);
        }
    }

    const spdlog::level::level_enum fallback = debug_logging ? spdlog::level::debug : spdlog::level::info;
    const char* filter = std::getenv("SPDLOG_LEVEL");
    const std::optional<std::string> filter_problem =
        (filter != nullptr && filter[0] != '\0') ? log_filter_problem(filter) : std::nullopt;
    // Past this test the filter is known to be non-null, not empty and accepted by
    // log_filter_problem, as load_levels below needs.
    if (filter == nullptr || filter[0] == '\0' || filter_problem) {
        spdlog::set_level(fallback);
    } else {
        // The variable replaces the default entirely: targets it does not name are off unless it
        // gives a global level ("SPDLOG_LEVEL=warn" or "SPDLOG_LEVEL=off,marvex=debug").
        spdlog::set_level(spdlog::level::off);
        spdlog::cfg::helpers::load_levels(filter);
    }

    // Both warnings wait until here so that they are printed with the sink, format and levels just
    // installed.
    const auto log = named_logger(kLogMain);
    if (filter_problem) {
        log->warn("SPDLOG_LEVEL={} is not a log filter: {}; using {}", filter, *filter_problem,
                  spdlog::level::to_string_view(fallback));
    }
    if (!style_problem.empty()) {
        log->warn("{}", style_problem);
    }
}

} // namespace marvex
