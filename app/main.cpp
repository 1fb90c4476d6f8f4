#include "cli.hpp"
#include "error.hpp"
#include "logging.hpp"
#include "startup.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    const marvex::ParseOutcome parsed = marvex::parse_command_line(argc, argv);
    if (!parsed.cli) {
        return parsed.exit_status;
    }
    marvex::init_logging(parsed.cli->debug_logging);
    const auto result = marvex::run(*parsed.cli);
    if (!result) {
        const std::string report = marvex::format_error_report(result.error());
        std::fputs(report.c_str(), stderr);
        return 1;
    }
    return 0;
}
