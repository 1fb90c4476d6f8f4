#include "app/console.hpp"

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

} // namespace marvex
