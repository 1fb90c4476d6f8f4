#include "platform/stop_request_system.hpp"

#include <windows.h>

namespace marvex::stop_handlers {
namespace {

// Runs on a thread of its own that the system starts for the event.
// A second event of the same kind gets the default handling, which ends the process.
BOOL WINAPI on_console_event(DWORD event)
{
    StopSignal signal = StopSignal::Interrupt;
    if (event == CTRL_BREAK_EVENT) {
        signal = StopSignal::Terminate;
    } else if (event != CTRL_C_EVENT) {
        return FALSE; // closing the console, logging off, shutting down: the default handling
    }
    return record(signal) ? FALSE : TRUE;
}

} // namespace

void install()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void remove()
{
    SetConsoleCtrlHandler(on_console_event, FALSE);
}

} // namespace marvex::stop_handlers
