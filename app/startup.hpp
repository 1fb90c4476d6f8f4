#pragma once
#include "cli.hpp"
#include "common/result.hpp"
#include "error.hpp"

namespace marvex {

// Everything after parsing and logging set-up: picks the mode and runs it.
Result<void, AppError> run(const Cli& cli);

} // namespace marvex
