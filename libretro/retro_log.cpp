/*
 * Carries spdlog records to a libretro frontend's log callback. The sink maps a record's level and
 * passes on the bare payload, to the callback or, when that is null, to standard error. A route
 * puts a logger with such a sink into spdlog's global registry and drops that name again when
 * destroyed.
 */
#include "libretro/retro_log.hpp"

#include "core/common/log.hpp"

#include <spdlog/sinks/base_sink.h>

#include <cstdio>
#include <mutex>
#include <string_view>

namespace marvex::retro {
namespace {

retro_log_level frontend_level(spdlog::level::level_enum level)
{
    switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
        return RETRO_LOG_DEBUG;
    case spdlog::level::info:
        return RETRO_LOG_INFO;
    case spdlog::level::warn:
        return RETRO_LOG_WARN;
    default:
        return RETRO_LOG_ERROR;
    }
}

class FrontendSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit FrontendSink(retro_log_printf_t frontend_log) : m_log(frontend_log) {}

protected:
    // The base class calls this with its mutex held, so threads sharing the sink write one record
    // at a time.
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        const std::string_view text(msg.payload.data(), msg.payload.size());
        // The payload is not null-terminated, so its length goes along as the precision of "%.*s".
        const int length = static_cast<int>(text.size());
        if (m_log != nullptr) {
            m_log(frontend_level(msg.level), "%.*s\n", length, text.data());
        } else {
            std::fprintf(stderr, "[marvex] %.*s\n", length, text.data());
        }
    }
    void flush_() override {}

private:
    retro_log_printf_t m_log;
};

} // namespace

std::shared_ptr<spdlog::logger> frontend_logger(const std::string& name, retro_log_printf_t log)
{
    auto logger = std::make_shared<spdlog::logger>(name, std::make_shared<FrontendSink>(log));
    logger->set_level(spdlog::level::info);
    return logger;
}

// The core's code finds its logger by name in spdlog's registry, so the route replaces whatever
// was registered under that name.
PlayerLogRoute::PlayerLogRoute(retro_log_printf_t log)
{
    // register_logger throws on a name already taken, so the drop comes first.
    spdlog::drop(kLogPlayer);
    spdlog::register_logger(frontend_logger(kLogPlayer, log));
}

PlayerLogRoute::~PlayerLogRoute()
{
    spdlog::drop(kLogPlayer);
}

} // namespace marvex::retro
