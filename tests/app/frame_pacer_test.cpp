// The frame pacer on a simulated clock: the schedule holds on average whatever the wake-ups and
// the work do, a stall starts a new schedule, and the speed stretches frames.
#include "app/files/presentation.hpp"
#include "app/timing/frame_pacer.hpp"
#include "app/window/window_loop.hpp"

#include "app/window/window.hpp"
#include "tests/app/simulated_audio.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace marvex {
namespace {

using namespace std::chrono_literals;

// A clock whose sleeps end late by a repeating pattern, as a busy machine's do.
class LateClock final : public MonotonicClock {
public:
    explicit LateClock(std::vector<std::chrono::nanoseconds> lateness) : m_lateness(std::move(lateness)) {}
    Time now() const override { return m_now; }
    void sleep_until(Time when) override { m_now = std::max(m_now, when + m_lateness[m_sleeps++ % m_lateness.size()]); }
    void advance(std::chrono::nanoseconds by) { m_now += by; }

private:
    std::vector<std::chrono::nanoseconds> m_lateness;
    std::size_t m_sleeps = 0;
    Time m_now{1s};
};

TEST(FramePacer, FramesKeepTheRateOnAverageWhateverTheWakeUpsAndTheWork)
{
    struct Case {
        const char* name;
        std::vector<std::chrono::nanoseconds> lateness;
        std::vector<std::chrono::nanoseconds> work; // per frame, repeating
    };
    const Case cases[] = {
        {"punctual", {0ns}, {0ns}},
        {"late_wake_ups", {80us, 1500us, 250us}, {2ms}},
        {"uneven_work", {100us}, {38ms, 1ms, 30ms, 5ms}}, // some frames overrun, the next catch up
    };
    for (const Case& c : cases) {
        LateClock clock(c.lateness);
        const auto begin = clock.now();
        FramePacer pacer(frame_duration(30));
        pacer.start(clock);
        for (std::size_t i = 0; i < 900; ++i) {
            clock.advance(c.work[i % c.work.size()]);
            pacer.wait(clock);
        }
        // 900 frames at 30 fps end at 30 s, plus at most the last wake-up's lateness.
        const auto elapsed = clock.now() - begin;
        EXPECT_GE(elapsed, 900 * 33'333'333ns) << c.name;
        EXPECT_LE(elapsed, 900 * 33'333'333ns + 1500us) << c.name;
        EXPECT_EQ(pacer.restarts(), 0u) << c.name;
    }
}

TEST(FramePacer, StallStartsANewScheduleInsteadOfABurst)
{
    constexpr auto kFrame = 33'333'333ns;
    struct Case {
        std::chrono::nanoseconds stall;
        std::uint64_t restarts;
        std::size_t immediate_frames;    // frames after the stall that do not wait
        std::chrono::nanoseconds to_end; // from the stall's end to the end of the fifth frame after it
    };
    // Up to two frame durations late is caught up on the old schedule; beyond that the missed
    // frames are let go and a new schedule starts.
    const Case cases[] = {{40ms, 0, 2, 4 * kFrame - 40ms},
                          {66ms, 0, 2, 4 * kFrame - 66ms},
                          {67ms, 1, 1, 4 * kFrame},
                          {500ms, 1, 1, 4 * kFrame},
                          {5s, 1, 1, 4 * kFrame}};
    for (const Case& c : cases) {
        test::SimulatedClock clock;
        FramePacer pacer(frame_duration(30));
        pacer.start(clock);
        for (int i = 0; i < 10; ++i) {
            pacer.wait(clock);
        }
        clock.advance(kFrame + c.stall); // the frame's own length and the stall
        const auto stall_end = clock.now();
        std::size_t immediate = 0;
        for (int i = 0; i < 5; ++i) {
            const auto before = clock.now();
            pacer.wait(clock);
            immediate += clock.now() == before ? 1 : 0;
        }
        EXPECT_EQ(pacer.restarts(), c.restarts) << c.stall.count();
        EXPECT_EQ(immediate, c.immediate_frames) << c.stall.count();
        EXPECT_EQ(clock.now() - stall_end, c.to_end) << c.stall.count();
    }
}

TEST(FramePacer, SpeedStretchesTheFollowingFrames)
{
    const std::pair<double, std::chrono::nanoseconds> cases[] = {
        {1.0, 33'333'333ns}, {0.8, 41'666'666ns}, {0.75, 44'444'444ns}, {0.0, 33'333'333ns}, {-1.0, 33'333'333ns}};
    for (const auto& [speed, frame] : cases) {
        test::SimulatedClock clock;
        FramePacer pacer(frame_duration(30));
        pacer.start(clock);
        pacer.set_speed(speed);
        pacer.wait(clock); // the frame under way was scheduled at the old speed
        const auto before = clock.now();
        for (int i = 0; i < 3; ++i) {
            pacer.wait(clock);
        }
        const auto per_frame = (clock.now() - before) / 3;
        EXPECT_NEAR(static_cast<double>(per_frame.count()), static_cast<double>(frame.count()), 1.0) << speed;
    }
}

TEST(FramePacer, FirstWaitWithoutStartOnlyStarts)
{
    test::SimulatedClock clock;
    FramePacer pacer(frame_duration(0));
    EXPECT_FALSE(pacer.started());
    const auto begin = clock.now();
    pacer.wait(clock);
    EXPECT_TRUE(pacer.started());
    EXPECT_EQ(clock.now(), begin);
    pacer.wait(clock);
    EXPECT_EQ(clock.now() - begin, 1s) << "fps 0 paces like 1";
}

} // namespace
} // namespace marvex
