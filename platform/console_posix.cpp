#include "platform/console.hpp"

#include <spdlog/sinks/ansicolor_sink.h>

#include <unistd.h>

namespace marvex {

// A POSIX terminal takes UTF-8 and escape sequences as they are, and its arguments are bytes.
Console::Console() = default;

Console::~Console() = default;

std::vector<std::string> Console::arguments(int argc, char** argv) const
{
    return std::vector<std::string>(argv, argv + argc);
}

void Console::hold_on_error(int /*status*/) const
{
    // A terminal outlives the program; nothing to wait for.
}

bool standard_error_is_terminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::shared_ptr<spdlog::sinks::sink> error_log_sink(spdlog::color_mode mode, ColourMethod /*colours*/)
{
    return std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>(mode);
}

} // namespace marvex
