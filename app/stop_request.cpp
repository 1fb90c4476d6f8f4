#include "app/stop_request.hpp"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#endif

namespace marvex {
namespace {

// 0 while no signal came, else 1 + the StopSignal. The handlers only store into it.
std::atomic<int> g_requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers may only touch lock-free atomics");

void record(StopSignal signal)
{
    int expected = 0;
    g_requested.compare_exchange_strong(expected, 1 + static_cast<int>(signal));
}

#if defined(_WIN32)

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
    if (g_requested.load() == 1 + static_cast<int>(signal)) {
        return FALSE;
    }
    record(signal);
    return TRUE;
}

#else

struct sigaction g_previous_int {};
struct sigaction g_previous_term {};

void on_signal(int number)
{
    record(number == SIGINT ? StopSignal::Interrupt : StopSignal::Terminate);
}

void install(int number, struct sigaction& previous)
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // The handler is used once: a second signal of the kind finds the default action again.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(number, &action, &previous);
}

#endif

} // namespace

std::string_view signal_name(StopSignal signal)
{
    return signal == StopSignal::Interrupt ? "SIGINT" : "SIGTERM";
}

int exit_status(StopSignal signal)
{
    return signal == StopSignal::Interrupt ? 128 + 2 : 128 + 15;
}

StopRequest::StopRequest()
{
    g_requested.store(0);
#if defined(_WIN32)
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    install(SIGINT, g_previous_int);
    install(SIGTERM, g_previous_term);
#endif
}

StopRequest::~StopRequest()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler(on_console_event, FALSE);
#else
    sigaction(SIGINT, &g_previous_int, nullptr);
    sigaction(SIGTERM, &g_previous_term, nullptr);
#endif
}

std::optional<StopSignal> StopRequest::requested() const
{
    const int value = g_requested.load();
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<StopSignal>(value - 1);
}

} // namespace marvex
