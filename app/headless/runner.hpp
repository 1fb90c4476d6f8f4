#pragma once
#include "app/cli/options.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

#include <filesystem>

namespace marvex {

// Runs the disc for a fixed number of host frames without window, sound or input devices. The
// value is the exit status: 0, or 130 / 143 when SIGINT / SIGTERM ended the run early (the files
// it writes are complete and hold the host frames that ran).
Result<int, ErrorReport> run_headless(const Cli& cli, const std::filesystem::path& disc);

} // namespace marvex
