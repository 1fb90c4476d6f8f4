// The rate controller alone: what it makes of a lead that stays too low, on target or too high.
#include "app/audio/audio_rate_control.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using namespace std::chrono_literals;

struct Observed {
    RateCorrection first;
    RateCorrection last;
};

// The same lead observed every 53 ms (one stereo sector of sound) for `seconds`.
Observed hold_lead(RateController& controller, std::chrono::milliseconds lead, double seconds,
                   MonotonicClock::Time& now)
{
    Observed o;
    const int count = static_cast<int>(seconds / 0.0533);
    for (int i = 0; i < count; ++i) {
        const RateCorrection c = controller.observe(lead, now);
        if (i == 0) {
            o.first = c;
        }
        o.last = c;
        now += 53'333'333ns;
    }
    return o;
}

TEST(RateController, SteersTheLeadTowardsTheTarget)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds lead;
        double seconds;
        double ratio_low, ratio_high; // of the last correction
        double speed_low, speed_high;
    };
    const Case cases[] = {
        {"on_target", 80ms, 60, 1.0, 1.0, 1.0, 1.0},
        // Too little queued: more output, at most 0.5 % more; frames never speed up.
        {"a_little_low", 75ms, 5, 1.002, 1.005, 1.0, 1.0},
        {"empty_for_long", 0ms, 60, 1.005, 1.005, 1.0, 1.0},
        // Too much queued: less output; only a lead that stays far too high slows the frames.
        {"a_little_high", 85ms, 5, 0.995, 0.998, 1.0, 1.0},
        {"far_too_high_briefly", 200ms, 0.5, 0.995, 0.995, 0.9, 1.0},
        {"far_too_high_for_long", 400ms, 60, 0.995, 0.995, 0.75, 0.75},
    };
    for (const Case& c : cases) {
        RateController controller(80ms);
        MonotonicClock::Time now = 1s;
        const Observed o = hold_lead(controller, c.lead, c.seconds, now);
        EXPECT_GE(o.last.resample_ratio, c.ratio_low) << c.name;
        EXPECT_LE(o.last.resample_ratio, c.ratio_high) << c.name;
        EXPECT_GE(o.last.frame_speed, c.speed_low) << c.name;
        EXPECT_LE(o.last.frame_speed, c.speed_high) << c.name;
        EXPECT_EQ(controller.correction().resample_ratio, o.last.resample_ratio) << c.name;
    }
}

TEST(RateController, RatioAndSpeedStayWithinTheirLimits)
{
    for (const auto lead : {0ms, 20ms, 160ms, 2000ms}) {
        RateController controller(80ms);
        MonotonicClock::Time now = 1s;
        for (int i = 0; i < 3000; ++i) {
            const RateCorrection c = controller.observe(lead, now);
            ASSERT_GE(c.resample_ratio, 1.0 - kMaxResampleDeviation) << lead.count();
            ASSERT_LE(c.resample_ratio, 1.0 + kMaxResampleDeviation) << lead.count();
            ASSERT_GE(c.frame_speed, 1.0 - kMaxSlowdown) << lead.count();
            ASSERT_LE(c.frame_speed, 1.0) << lead.count();
            now += 33ms;
        }
    }
}

TEST(RateController, RestartForgetsTheLeadButKeepsWhatItLearntOfTheDevice)
{
    RateController controller(80ms);
    MonotonicClock::Time now = 1s;
    // A device that keeps the lead high for a long time: the integral learns to produce less.
    hold_lead(controller, 120ms, 30, now);
    controller.restart();
    // Right after the restart the lead is on target: the learnt correction still applies, and the
    // first observation is taken as it is rather than blended with the old filtered lead.
    const RateCorrection after = controller.observe(80ms, now);
    EXPECT_LT(after.resample_ratio, 1.0);
    RateController fresh(80ms);
    EXPECT_EQ(fresh.observe(80ms, now).resample_ratio, 1.0);
}

} // namespace
} // namespace marvex
