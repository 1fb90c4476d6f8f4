/*
 * Lets window tests read what the program logs, change environment variables for a while, and look
 * at real X11 windows through command-line tools. The window helpers are linked by an id:
 * find_window returns it as text, and window_geometry and capture_window put it into their own
 * commands, which run_command executes. Log capture and variables change state shared by the whole
 * process, so tests that use them must not overlap in one process.
 */
#include "tests/app/window_test_support.hpp"

#include "core/common/log.hpp"
#include "tests/support/run_process.hpp"

#include <spdlog/sinks/ringbuffer_sink.h>

#include <cstdlib>
#include <sstream>

namespace marvex::test {
namespace {

constexpr const char* kTargets[] = {kLogMain, kLogGamepad};

void set_variable(const std::string& name, const std::string& value)
{
#if defined(_WIN32)
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

} // namespace

// Both targets share one ring of 4096 messages; once it is full, the oldest are overwritten.
LogCapture::LogCapture() : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096))
{
    m_sink->set_pattern("%l %n: %v");
    for (const char* name : kTargets) {
        // register_logger throws if the name is taken, so an earlier logger is dropped first. Code
        // that still holds a pointer to that one keeps writing to it, unseen here.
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
    // The formatter ends each message with the platform's line ending, which on Windows is two
    // characters, hence the loop.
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
    // The old value is copied before the variable changes, because getenv's pointer may not
    // survive that. The flag tells an unset variable from an empty one.
    if (const char* old = std::getenv(m_name.c_str())) {
        m_had_value = true;
        m_old = old;
    }
    set_variable(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had_value) {
        set_variable(m_name, m_old);
    } else {
#if defined(_WIN32)
        ::_putenv_s(m_name.c_str(), ""); // an empty value removes the variable
#else
        ::unsetenv(m_name.c_str());
#endif
    }
}

std::string marvex_command()
{
#if defined(_WIN32)
    return std::string("wine ") + MARVEX_BINARY;
#else
    return MARVEX_BINARY;
#endif
}

CommandResult run_command(const std::string& command)
{
    const ProcessResult r = run_host_shell(command);
    return {r.status, r.out};
}

std::string find_window(const std::string& title)
{
    // Under wine a search has once waited its whole time for a window that was there: a new search
    // (a new connection to the display) is tried before giving up.
    std::string id;
    // Each attempt is cut off after 20 s, so a missing window costs about a minute. The title
    // becomes part of a regular expression in single quotes and must not contain special
    // characters.
    for (int attempt = 0; attempt < 3 && id.empty(); ++attempt) {
        const CommandResult r = run_command("timeout 20 xdotool search --sync --name '^" + title + "$' 2>/dev/null");
        std::istringstream in(r.out);
        in >> id;
    }
    return id;
}

std::optional<WindowGeometry> window_geometry(const std::string& id)
{
    const CommandResult r = run_command("xwininfo -id " + id + " 2>/dev/null");
    if (r.status != 0) {
        return std::nullopt;
    }
    WindowGeometry g;
    int found = 0;
    std::istringstream in(r.out);
    std::string line;
    const std::pair<const char*, int*> fields[] = {{"Absolute upper-left X:", &g.x},
                                                   {"Absolute upper-left Y:", &g.y},
                                                   {"Width:", &g.width},
                                                   {"Height:", &g.height}};
    while (std::getline(in, line)) {
        for (const auto& [label, out] : fields) {
            // xwininfo indents its lines, so the label is searched for anywhere. Case matters:
            // "Border width:" does not match "Width:".
            const auto at = line.find(label);
            if (at != std::string::npos) {
                *out = std::stoi(line.substr(at + std::string(label).size()));
                ++found;
            }
        }
    }
    return found == 4 ? std::optional(g) : std::nullopt;
}

namespace {

// The caller must ensure that four bytes exist at this position. Widening before the shift keeps a
// byte of 0x80 or more from overflowing a signed int.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}

} // namespace

// Reads xwd's ZPixmap output of a 24-bit TrueColor window (32 bits per pixel).
std::optional<Screenshot> capture_window(const std::string& id)
{
    const CommandResult r = run_command("xwd -silent -id " + id + " 2>/dev/null");
    const std::vector<std::uint8_t> b(r.out.begin(), r.out.end());
    // The last header field read below ends at byte 79, so this check covers every be32 call on
    // the header.
    if (r.status != 0 || b.size() < 100) {
        return std::nullopt;
    }
    const std::uint32_t header_size = be32(b, 0);
    const std::uint32_t width = be32(b, 16);
    const std::uint32_t height = be32(b, 20);
    const std::uint32_t byte_order = be32(b, 28);
    const std::uint32_t bits_per_pixel = be32(b, 44);
    const std::uint32_t bytes_per_line = be32(b, 48);
    const std::uint32_t colours = be32(b, 76);
    // Pixels follow the header and a colour table of 12 bytes per entry: a 107-byte header with
    // 256 colours puts them at 107 + 3072 = 3179.
    const std::size_t data = std::size_t{header_size} + std::size_t{colours} * 12;
    if (bits_per_pixel != 32 || data + std::size_t{bytes_per_line} * height > b.size()) {
        return std::nullopt;
    }
    Screenshot shot{static_cast<int>(width), static_cast<int>(height), {}};
    shot.pixels.reserve(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + std::size_t{y} * bytes_per_line + std::size_t{x} * 4;
            // Order 0 means the lowest byte comes first: bytes 30 20 10 00 (hex) give 0x00102030.
            const std::uint32_t px = byte_order == 0
                                         ? (std::uint32_t{b[at + 3]} << 24 | std::uint32_t{b[at + 2]} << 16 |
                                            std::uint32_t{b[at + 1]} << 8 | b[at])
                                         : be32(b, at);
            shot.pixels.push_back(px & 0xFFFFFF);
        }
    }
    return shot;
}

} // namespace marvex::test
