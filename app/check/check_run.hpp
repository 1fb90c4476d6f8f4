#pragma once
#include "app/cli/options.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

#include <filesystem>

namespace marvex {

// `--check`: loads the disc as playing would, checks every sector of every track, hashes each track
// file, compares them with `--dat` when given, and prints the report on standard output. The value
// is the exit status: 0 when every check passes (and every file matches the DAT), kCheckFailedStatus
// when not; a disc or DAT that cannot be read is an error.
Result<int, ErrorReport> run_check(const Cli& cli, const std::filesystem::path& disc);

} // namespace marvex
