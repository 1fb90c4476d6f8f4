#pragma once
// The system's side of StopRequest: one implementation file per system (stop_request_posix.cpp,
// stop_request_win32.cpp), chosen by the build.
#include "platform/stop_request.hpp"

namespace marvex::stop_handlers {

// Records `signal` when it is the first to come (async-signal-safe); true when the same kind had
// come already, so that a handler can leave the second one to the system.
bool record(StopSignal signal);

// Takes SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) over, and gives them back.
void install();
void remove();

} // namespace marvex::stop_handlers
