// Which SPDLOG_LEVEL values the logging set-up takes, and why it refuses the others.
#include "app/logging.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

TEST(LogFilter, AcceptedAndRefusedValues)
{
    struct Case {
        std::string filter;
        std::string problem; // empty: accepted
    };
    const std::string levels = " (levels: trace, debug, info, warn, error, critical, off)";
    const Case cases[] = {
        {"debug", ""},
        {"Warning", ""},
        {"err", ""},
        {" info , marvex_core::player = trace ", ""},
        {"off,marvex=debug,marvex::gamepad=critical", ""},
        {"=warn", ""},   // no target: every target
        {",,info,", ""}, // empty items are skipped
        {"verbose", "unknown level 'verbose'" + levels},
        {"marvex=", "unknown level ''" + levels},
        {"marvex=debug=1", "unknown level 'debug=1'" + levels},
        {"marvex::player=debug",
         "unknown target 'marvex::player' (targets: marvex, marvex::gamepad, marvex_core::player)"},
        {std::string(512, ','), ""},
        {std::string(513, ','), "longer than 512 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(log_filter_problem(c.filter).value_or(""), c.problem);
    }
}

} // namespace
} // namespace marvex
