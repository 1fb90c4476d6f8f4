#pragma once
// The command line turned into one options record.
#include "app/cli/options.hpp"

#include <optional>

namespace marvex {

// Outcome of parsing: the options, or an exit status after help/version/error output was printed.
struct ParseOutcome {
    std::optional<Cli> cli;
    int exit_status = 0;
};

// Parses argv. Help and version print to stdout (status 0); errors print the parser's message and
// a usage hint to stderr (status 2).
ParseOutcome parse_command_line(int argc, const char* const* argv);

} // namespace marvex
