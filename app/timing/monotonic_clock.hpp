#pragma once
#include <chrono>

namespace marvex {

// The monotonic clock that the window frontend paces by and times its sound with. Times are
// nanoseconds since an arbitrary start; tests substitute a simulated clock.
class MonotonicClock {
public:
    using Time = std::chrono::nanoseconds;

    virtual ~MonotonicClock() = default;
    virtual Time now() const = 0;
    // Returns at `when` or later (at once when it has passed).
    virtual void sleep_until(Time when) = 0;
};

// The process's steady clock; sleeping blocks the calling thread.
MonotonicClock& system_monotonic_clock();

} // namespace marvex
