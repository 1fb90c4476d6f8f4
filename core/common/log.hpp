#pragma once
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace marvex {

// Names of the log targets. The frontend's logging set-up registers all of them; the core only
// looks its own one up.
inline constexpr const char* kLogMain = "marvex";
inline constexpr const char* kLogGamepad = "marvex::gamepad";
inline constexpr const char* kLogPlayer = "marvex_core::player";

// Returns the registered logger of that name, or registers a new one that shares the default
// logger's sinks and level (so the core logs sensibly even when nobody set logging up).
std::shared_ptr<spdlog::logger> named_logger(const std::string& name);

// The core's only log target.
inline std::shared_ptr<spdlog::logger> player_log()
{
    return named_logger(kLogPlayer);
}

} // namespace marvex
