#pragma once

namespace marvex {

// Installs the process-wide logger on standard error: the default filter is "info" ("debug" with
// `debug_logging`); SPDLOG_LEVEL replaces it entirely when set. Colours follow MARVEX_LOG_STYLE
// (auto, always, never) and NO_COLOR.
void init_logging(bool debug_logging);

} // namespace marvex
