#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spdlog::sinks {
template <typename Mutex> class ringbuffer_sink;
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

// Runs a command in the host's POSIX shell; returns its exit status and standard output. A Windows
// test program runs under wine, which starts the host's shell for it.
struct CommandResult {
    int status = -1;
    std::string out;
};
CommandResult run_command(const std::string& command);

// The command that starts the built marvex from the host's shell (under wine: through wine).
std::string marvex_command();

// X11 helpers for window tests (they need $DISPLAY, see window_xvfb.sh).

// The id of the first top-level window titled exactly `title`, waiting up to 30 s for it (a program under
// wine on a busy machine takes its time); empty if none.
std::string find_window(const std::string& title);

struct WindowGeometry {
    int x = 0; // absolute position of the client area
    int y = 0;
    int width = 0;
    int height = 0;
};
std::optional<WindowGeometry> window_geometry(const std::string& id);

// The window's pixels read back from the X server (xwd), 0x00RRGGBB.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
std::optional<Screenshot> capture_window(const std::string& id);

} // namespace marvex::test
