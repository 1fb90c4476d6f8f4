/*
 * Implements the clock on std::chrono::steady_clock, so setting the wall clock does not shift its
 * times.
 */
#include "app/timing/monotonic_clock.hpp"

#include <thread>

namespace marvex {
namespace {

class SteadyClock final : public MonotonicClock {
public:
    Time now() const override
    {
        return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
    }
    void sleep_until(Time when) override
    {
        // now() counts from steady_clock's own epoch, so its values convert straight back to time
        // points.
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(when)));
    }
};

} // namespace

MonotonicClock& system_monotonic_clock()
{
    static SteadyClock clock;
    return clock;
}

} // namespace marvex
