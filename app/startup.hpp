#pragma once
#include "app/cli/options.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

namespace marvex {

// Everything after parsing and logging set-up: picks the mode and runs it. The value is the exit
// status (a run stopped by a signal ends with 130 or 143).
Result<int, ErrorReport> run(const Cli& cli);

} // namespace marvex
