#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace marvex {

// How the user asked a running program to stop.
enum class StopSignal : std::uint8_t {
    Interrupt, // SIGINT; on Windows Ctrl+C
    Terminate, // SIGTERM; on Windows Ctrl+Break
};

// "SIGINT" or "SIGTERM".
std::string_view signal_name(StopSignal signal);
// The status of a program that ends because of the signal: 128 + its number, 130 or 143.
int exit_status(StopSignal signal);

// While it lives, SIGINT and SIGTERM (on Windows the console's Ctrl+C and Ctrl+Break events) do
// not end the process: they are recorded, and the owner asks `requested` between units of work
// and ends cleanly. The first signal of each kind is taken; a second one of the same kind ends
// the process the ordinary way, for a user who does not want to wait. The previous handling is
// restored when the object goes away. One at a time.
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // The first signal that arrived since construction, if any.
    std::optional<StopSignal> requested() const;
};

} // namespace marvex
