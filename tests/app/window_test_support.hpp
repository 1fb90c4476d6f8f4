#pragma once
#include <memory>
#include <string>
#include <vector>

namespace spdlog::sinks {
template <typename Mutex>
class ringbuffer_sink;
}

namespace marvex::test {

// Captures what the frontend's two log targets ("marvex" and "marvex::gamepad") write while the
// object lives, as "<level> <target>: <message>" lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Lines of one target, message only.
    std::vector<std::string> messages(const std::string& target) const;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink<std::mutex>> m_sink;
};

// Sets an environment variable for the object's lifetime, restoring the earlier value afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had_value = false;
    std::string m_old;
};

} // namespace marvex::test
