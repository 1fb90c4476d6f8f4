/*
 * Gets loggers from spdlog's global registry; a clone registered after one miss is found by later
 * lookups.
 */
#include "core/common/log.hpp"

namespace marvex {

std::shared_ptr<spdlog::logger> named_logger(const std::string& name)
{
    if (auto existing = spdlog::get(name)) {
        return existing;
    }
    auto fallback = spdlog::default_logger()->clone(name);
    spdlog::initialize_logger(fallback);
    return fallback;
}

} // namespace marvex
