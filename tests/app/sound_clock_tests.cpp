// The rule that keeps the exported sound in step with the exported pictures.
#include "app/files/sound_clock.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace marvex {
namespace {

constexpr std::uint64_t kFrame = 2940; // values of one host frame: 1/30 s of 44,100 Hz stereo
constexpr std::uint64_t kLag = 17640;  // 0.2 s

std::vector<std::uint64_t> silences(const std::vector<std::uint64_t>& produced)
{
    SoundClock clock;
    std::vector<std::uint64_t> out;
    for (const std::uint64_t values : produced) {
        out.push_back(clock.silence_after_host_frame(values));
    }
    return out;
}

TEST(SoundClock, SilenceForEachHostFrame)
{
    struct Case {
        const char* name;
        std::vector<std::uint64_t> produced; // values the player produced in each host frame
        std::vector<std::uint64_t> silence;  // values of silence after each
    };
    // A 37,800 Hz stereo sector is 4,704 values (1.6 host frames), one in every four sectors: at
    // five sectors per two host frames they come in host frames 1, 3, 4, 6, 8, 9, ...
    const std::vector<std::uint64_t> normal_rate = {0, 4704, 0, 4704, 4704, 0, 4704, 0, 4704, 4704,
                                                    0, 4704, 0, 4704, 4704, 0, 4704, 0, 4704, 4704};
    const Case cases[] = {
        {"sound at its normal rate is left alone", normal_rate, std::vector<std::uint64_t>(20, 0)},
        {"no sound: silence once 0.2 s are missing, then one host frame's worth each",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 7 * kFrame, kFrame, kFrame, kFrame}},
        {"a lag of exactly 0.2 s is allowed",
         {kFrame, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 8 * kFrame - kFrame}},
        {"sound after silence starts with its host frame and is not padded again at once",
         {0, 0, 0, 0, 0, 0, 0, 5000, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 7 * kFrame, 0, 0, 0, 0, 0, 0, 0, 15 * kFrame - 7 * kFrame - 5000}},
        {"sound faster than real time is never cut", {10000, 10000, 10000, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"a sound that ends late is followed by silence only when it falls behind",
         {30000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 17 * kFrame - 30000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(silences(c.produced), c.silence);
    }
}

// Over irregular sound (bursts, gaps, quiet stretches) the written count is the player's values plus
// the silence, and never lags the pictures by more than 0.2 s.
TEST(SoundClock, NeverMoreThanTheAllowanceBehind)
{
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    SoundClock clock;
    std::uint64_t produced = 0;
    std::uint64_t silence = 0;
    for (std::uint64_t frame = 1; frame <= 20000; ++frame) {
        // Stretches of 0 to 63 host frames, each with no sound or with sectors of random size.
        const std::uint32_t r = next();
        const std::uint64_t values = (r % 1000 < 300 || (frame / 64) % 3 == 0) ? 0 : 2 * (r % 3000);
        produced += values;
        silence += clock.silence_after_host_frame(values);
        ASSERT_EQ(clock.written(), produced + silence);
        ASSERT_EQ(clock.host_frames(), frame);
        ASSERT_LE(frame * kFrame, clock.written() + kLag) << "host frame " << frame;
    }
    EXPECT_GT(silence, 0u);
}

} // namespace
} // namespace marvex
