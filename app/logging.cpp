#include "logging.hpp"

#include "common/log.hpp"

#include <spdlog/cfg/helpers.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string_view>

namespace marvex {
namespace {

spdlog::color_mode colour_mode()
{
    const char* style = std::getenv("MARVEX_LOG_STYLE");
    const std::string_view chosen = style ? style : "auto";
    if (chosen == "always") {
        return spdlog::color_mode::always;
    }
    if (chosen == "never") {
        return spdlog::color_mode::never;
    }
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && no_color[0] != '\0') {
        return spdlog::color_mode::never;
    }
    return spdlog::color_mode::automatic;
}

} // namespace

void init_logging(bool debug_logging)
{
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(colour_mode());
    // "[2026-12-13T15:41:57Z info marvex] Loading disc.cue": time (UTC), level, target, message.
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%dT%H:%M:%SZ %^%l%$ %n] %v",
                                                                    spdlog::pattern_time_type::utc));

    spdlog::drop_all();
    for (const char* name : {kLogMain, kLogGamepad, kLogPlayer}) {
        auto logger = std::make_shared<spdlog::logger>(name, sink);
        spdlog::register_logger(logger);
        if (std::string_view(name) == kLogMain) {
            spdlog::set_default_logger(logger);
        }
    }

    const char* filter = std::getenv("SPDLOG_LEVEL");
    if (filter == nullptr) {
        spdlog::set_level(debug_logging ? spdlog::level::debug : spdlog::level::info);
        return;
    }
    // The variable replaces the default entirely: targets it does not name are off unless it
    // gives a global level ("SPDLOG_LEVEL=warn" or "SPDLOG_LEVEL=off,marvex=debug").
    spdlog::set_level(spdlog::level::off);
    spdlog::cfg::helpers::load_levels(filter);
}

} // namespace marvex
