#include "app/cli/parse.hpp"
#include "app/logging.hpp"
#include "app/startup.hpp"
#include "core/common/error_report.hpp"
#include "platform/console.hpp"

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

int run_program(std::vector<std::string> arguments, const marvex::Console& console)
{
    std::vector<char*> argv = marvex::argument_pointers(arguments);
    const marvex::ParseOutcome parsed = marvex::parse_command_line(static_cast<int>(arguments.size()), argv.data());
    if (!parsed.cli) {
        return parsed.exit_status;
    }
    marvex::init_logging(parsed.cli->debug_logging, console.colour_method());
    const auto result = marvex::run(*parsed.cli);
    if (!result) {
        const std::string report = marvex::format_error_report(result.error());
        std::fputs(report.c_str(), stderr);
        return 1;
    }
    return *result;
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Pictures (160 KB each) and sound buffers come and go every host frame. Keep freed heap memory
    // for the next ones instead of handing it back and faulting it in again each time; blocks of
    // 32 MiB and more (the disc image) still get their own mappings.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    const marvex::Console console;
    const int status = run_program(console.arguments(argc, argv), console);
    console.hold_on_error(status);
    return status;
}
