#pragma once
#include "app/cli/options.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

#include <filesystem>

namespace marvex {

// `--map`: loads the disc as playing would, maps its stream and prints the map on standard output;
// no window, no sound, no picture decoded. The value is the exit status.
Result<int, ErrorReport> run_map(const Cli& cli, const std::filesystem::path& disc);

} // namespace marvex
