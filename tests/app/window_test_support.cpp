#include "window_test_support.hpp"

#include "common/log.hpp"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <cstdlib>

namespace marvex::test {
namespace {

constexpr const char* kTargets[] = {kLogMain, kLogGamepad};

} // namespace

LogCapture::LogCapture() : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096))
{
    m_sink->set_pattern("%l %n: %v");
    for (const char* name : kTargets) {
        spdlog::drop(name);
        auto logger = std::make_shared<spdlog::logger>(name, m_sink);
        logger->set_level(spdlog::level::trace);
        spdlog::register_logger(logger);
    }
}

LogCapture::~LogCapture()
{
    for (const char* name : kTargets) {
        spdlog::drop(name);
    }
}

std::vector<std::string> LogCapture::lines() const
{
    std::vector<std::string> out = m_sink->last_formatted();
    for (std::string& line : out) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
    }
    return out;
}

std::vector<std::string> LogCapture::messages(const std::string& target) const
{
    std::vector<std::string> out;
    for (const auto& raw : m_sink->last_raw()) {
        if (raw.logger_name == target) {
            out.emplace_back(raw.payload.data(), raw.payload.size());
        }
    }
    return out;
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name))
{
    if (const char* old = std::getenv(m_name.c_str())) {
        m_had_value = true;
        m_old = old;
    }
    ::setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had_value) {
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

} // namespace marvex::test
