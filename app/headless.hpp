#pragma once
#include "cli.hpp"
#include "common/result.hpp"
#include "error.hpp"

#include <filesystem>

namespace marvex {

// Runs the disc for a fixed number of host frames without window, sound or input devices.
Result<void, AppError> run_headless(const Cli& cli, const std::filesystem::path& disc);

} // namespace marvex
