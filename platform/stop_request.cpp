/*
 * Keeps the first stop signal in one lock-free atomic, which record writes and requested polls,
 * while a StopRequest installs and removes the handlers.
 */
#include "platform/stop_request.hpp"

#include "platform/stop_request_system.hpp"

#include <atomic>

namespace marvex {
namespace {

// 0 while no signal came, else 1 + the StopSignal. The handlers only store into it.
std::atomic<int> g_requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers may only touch lock-free atomics");

} // namespace

namespace stop_handlers {

bool record(StopSignal signal)
{
    // A failed exchange loads the stored value into expected. The first Interrupt stores 1 and
    // returns false; another finds 1 and returns true.
    const int value = 1 + static_cast<int>(signal);
    int expected = 0;
    return !g_requested.compare_exchange_strong(expected, value) && expected == value;
}

} // namespace stop_handlers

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
    // Cleared before the handlers go in, so a signal arriving right after install is not wiped.
    g_requested.store(0);
    stop_handlers::install();
}

StopRequest::~StopRequest()
{
    stop_handlers::remove();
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
