#pragma once
// Every file a headless run writes, checked before its first host frame, so that a run never plays
// to its end only to find that an output cannot be written.
#include "app/cli/options.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <filesystem>

namespace marvex {

// Whether the run dumps pictures (`--dump-every` above 0).
bool dumps_asked(const Cli& cli);

// In this order: each output's place (a link's target; a folder, a socket or a block device is
// refused), no two outputs the same file and none a file the run reads (check_run_files), the dump
// folder made, and every output's folder taking new files. An error reads as the output's own
// write would report it ("cannot create WAV file x.wav: No such file or directory"; "save screenshot"
// above "cannot create x.png: ..."). `limit` is the run's host frame limit: at most one dump each.
Result<void, ErrorReport> check_run_outputs(const Cli& cli, const std::filesystem::path& disc, std::uint32_t limit);

} // namespace marvex
