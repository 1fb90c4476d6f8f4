// The sound's timing on a simulated clock and device: when the device starts and restarts, and
// how steady play keeps the queue at its target with no gap and no drop, bursts of one disc
// sector's sound, device clocks off the system clock, and a stall.
#include "app/audio/audio_output.hpp"
#include "app/files/presentation.hpp"
#include "app/timing/frame_pacer.hpp"
#include "app/window/window.hpp"
#include "app/window/window_loop.hpp"
#include "tests/app/simulated_audio.hpp"
#include "tests/support/stream_compare.hpp"
#include "tests/support/test_sound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace marvex {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::nanoseconds kFrame = 33'333'333ns;

struct Harness {
    explicit Harness(std::chrono::milliseconds latency, double device_clock = 1.0)
    {
        auto owned = std::make_unique<test::SimulatedDevice>(clock, device_clock);
        device = owned.get();
        output.emplace(std::move(owned), 1.0, latency, clock);
    }
    test::SimulatedClock clock;
    test::SimulatedDevice* device = nullptr;
    std::optional<AudioOutput> output;
};

TEST(AudioStart, SoundStartsAtTheLastHostFrameBeforeItsFirstSampleHasWaitedTheTarget)
{
    struct Case {
        std::chrono::milliseconds latency;
        std::size_t start_frame; // the first host frame at which the device plays
    };
    // Host frames 33.3 ms apart; the very first one cannot know that yet.
    const Case cases[] = {{20ms, 1}, {66ms, 1}, {67ms, 2}, {80ms, 2}, {99ms, 2}, {101ms, 3}, {250ms, 7}};
    const std::vector<std::int16_t> sound = test::wandering_sound(1470 * 20);
    for (const Case& c : cases) {
        Harness h(c.latency);
        std::optional<std::size_t> started;
        for (std::size_t frame = 0; frame < 12; ++frame) {
            h.output->submit(std::span(sound).subspan(frame * 2940, 2940));
            if (h.device->playing()) {
                started = frame;
                break;
            }
            h.clock.advance(kFrame);
        }
        ASSERT_TRUE(started.has_value()) << c.latency.count();
        EXPECT_EQ(*started, c.start_frame) << c.latency.count();
        // Until then the device played nothing but silence, and all the sound waits in its queue.
        const auto& played = h.device->played();
        EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](float v) { return v == 0.0f; }));
        EXPECT_EQ(h.device->queued_frames(), (c.start_frame + 1) * 1470 - 2) << c.latency.count();
    }
}

TEST(AudioStart, SoundRestartsAfterAPauseOnlyOnceTheTargetHasPassedAgain)
{
    Harness h(80ms);
    const std::vector<std::int16_t> sound = test::wandering_sound(1470 * 200);
    std::size_t at = 0;
    const auto frame_of_sound = [&](bool with_sound) {
        if (with_sound) {
            h.output->submit(std::span(sound).subspan(at, 2940));
            at += 2940;
        } else {
            h.output->submit({});
        }
        const bool playing = h.device->playing();
        h.clock.advance(kFrame);
        return playing;
    };
    for (int i = 0; i < 60; ++i) {
        frame_of_sound(true);
    }
    ASSERT_TRUE(h.device->playing());
    // A second without sound: the queue runs dry, the output stops the device.
    for (int i = 0; i < 30; ++i) {
        frame_of_sound(false);
    }
    EXPECT_FALSE(h.device->playing());
    EXPECT_EQ(h.output->counters().underruns, 1u);
    // Sound again: stopped for two frames, playing from the third (66.7 ms after the first sample:
    // one frame more would pass 80 ms).
    std::vector<bool> playing;
    for (int i = 0; i < 5; ++i) {
        playing.push_back(frame_of_sound(true));
    }
    EXPECT_EQ(playing, (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(h.output->counters().dropped_buffers, 0u);
}

// One disc: a sector of sound (this many frames at 44,100 Hz) in every `spacing` sectors, read at
// 2 and 3 sectors per host frame.
struct DiscSound {
    const char* name;
    std::size_t sector_frames;
    std::size_t spacing;
};
constexpr DiscSound kStereo37800{"stereo 37800", 2352, 4};
constexpr DiscSound kMono37800{"mono 37800", 4704, 8};
constexpr DiscSound kMono18900{"mono 18900", 9408, 16};

struct PlayOutcome {
    AudioCounters counters;
    std::size_t short_periods = 0;
    test::StreamComparison stream;
    double slowest_speed = 1.0;
    std::chrono::nanoseconds elapsed{};
    double late_lead_mean_ms = 0.0; // mean lead when sound arrives, over the run's second half
};

// Plays `seconds` of continuous sound through the output on a simulated 30 fps loop, the loop
// stalling for `stall` before host frame `stall_frame`.
PlayOutcome play(const DiscSound& disc, double device_clock, int seconds, std::chrono::nanoseconds stall = 0ns,
                 std::size_t stall_frame = 0)
{
    Harness h(80ms, device_clock);
    const std::size_t frames = static_cast<std::size_t>(seconds) * 30;
    const std::vector<std::int16_t> sound = test::wandering_sound(frames * 1470 + 20000);
    FramePacer pacer(frame_duration(30));
    const auto begin = h.clock.now();
    pacer.start(h.clock);
    PlayOutcome run;
    std::size_t sector = 0;
    std::size_t sent = 0;
    double lead_sum = 0.0;
    std::size_t lead_count = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (stall > 0ns && frame == stall_frame) {
            h.clock.advance(stall);
        }
        std::size_t count = 0;
        for (std::size_t s = 0; s < (frame % 2 == 0 ? 2u : 3u); ++s, ++sector) {
            count += sector % disc.spacing == 0 ? disc.sector_frames : 0;
        }
        if (count > 0 && frame >= frames / 2 && h.device->playing()) {
            lead_sum += static_cast<double>(h.device->queued_frames()) / 44.1;
            ++lead_count;
        }
        h.output->submit(std::span(sound).subspan(sent * 2, count * 2));
        sent += count;
        run.slowest_speed = std::min(run.slowest_speed, h.output->frame_speed());
        pacer.set_speed(h.output->frame_speed());
        pacer.wait(h.clock);
    }
    run.elapsed = h.clock.now() - begin;
    run.counters = h.output->counters();
    run.short_periods = h.device->short_periods();
    run.late_lead_mean_ms = lead_count > 0 ? lead_sum / static_cast<double>(lead_count) : 0.0;
    const std::vector<float> sent_floats = to_float_samples(std::span(sound).first(sent * 2), 1.0);
    run.stream = test::compare_streams(h.device->played(), sent_floats);
    return run;
}

TEST(AudioSteadyPlay, QueueStaysAtItsTargetWithNoGapAndNoDrop)
{
    struct Case {
        DiscSound disc;
        double device_clock;
        bool frames_slowed; // only a device far slower than the system clock holds frames back
    };
    const Case cases[] = {
        {kStereo37800, 1.0, false},   {kMono37800, 1.0, false},     {kMono18900, 1.0, false},
        {kStereo37800, 1.004, false}, {kStereo37800, 0.996, false}, {kMono18900, 0.996, false},
        {kStereo37800, 0.95, true},   {kMono18900, 0.88, true},
    };
    constexpr int kSeconds = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disc.name) + " device clock " + std::to_string(c.device_clock));
        const PlayOutcome run = play(c.disc, c.device_clock, kSeconds);
        EXPECT_EQ(run.counters.underruns, 0u);
        EXPECT_EQ(run.counters.dropped_buffers, 0u);
        EXPECT_EQ(run.short_periods, 0u) << "a gap in the sound";
        EXPECT_EQ(run.stream.gaps, 0u);
        EXPECT_EQ(run.stream.skipped_frames, 0u);
        EXPECT_EQ(run.stream.repeated_frames, 0u);
        EXPECT_EQ(run.stream.unmatched_frames, 0u);
        EXPECT_GT(run.stream.matched_frames, (kSeconds - 1) * 44100u);
        EXPECT_NEAR(run.late_lead_mean_ms, 80.0, 20.0);
        if (c.frames_slowed) {
            EXPECT_LT(run.slowest_speed, 1.0);
            EXPECT_GT(run.elapsed, kSeconds * 30 * kFrame * 101 / 100);
        } else {
            EXPECT_EQ(run.slowest_speed, 1.0);
            EXPECT_EQ(run.elapsed, kSeconds * 30 * kFrame) << "frames exactly on the schedule";
        }
    }
}

TEST(AudioSteadyPlay, StallGivesOneGapAndLosesNothing)
{
    for (const auto stall : {300ms, 2000ms}) {
        SCOPED_TRACE(stall.count());
        const PlayOutcome run = play(kStereo37800, 1.0, 20, stall, 300);
        EXPECT_EQ(run.counters.underruns, 1u);
        EXPECT_EQ(run.counters.dropped_buffers, 0u);
        EXPECT_EQ(run.stream.gaps, 1u);
        EXPECT_EQ(run.stream.skipped_frames, 0u);
        EXPECT_EQ(run.stream.repeated_frames, 0u);
        EXPECT_EQ(run.stream.unmatched_frames, 0u);
    }
}

} // namespace
} // namespace marvex

namespace marvex {
namespace {

// Pause keeps the queued sound and restarts it where it stopped; fast-forward and a loaded state
// drop it, and the next sound waits the latency target again, as at the start.
TEST(AudioPause, SuspendKeepsTheQueueAndResumePlaysItOnWithoutAGap)
{
    Harness h(100ms);
    const std::vector<std::int16_t> sound = test::wandering_sound(1470 * 40);
    std::size_t frame = 0;
    const auto one_frame = [&] {
        h.output->submit(std::span(sound).subspan(frame * 2940 % (sound.size() - 2940), 2940));
        ++frame;
        h.clock.advance(kFrame);
    };
    for (int i = 0; i < 10; ++i) {
        one_frame();
    }
    ASSERT_TRUE(h.device->playing());
    h.output->suspend();
    const std::size_t queued = h.device->queued_frames();
    ASSERT_GT(queued, 0u);
    h.clock.advance(5s);
    EXPECT_FALSE(h.device->playing());
    EXPECT_EQ(h.device->queued_frames(), queued) << "paused, nothing is taken or dropped";
    one_frame(); // a frame advance while paused queues its sound but starts nothing
    EXPECT_FALSE(h.device->playing());
    h.output->resume();
    EXPECT_TRUE(h.device->playing());
    for (int i = 0; i < 30; ++i) {
        one_frame();
    }
    EXPECT_EQ(h.output->counters().underruns, 0u);
    EXPECT_EQ(h.output->counters().dropped_buffers, 0u);
    EXPECT_EQ(h.device->short_periods(), 0u);
}

TEST(AudioPause, FlushDropsTheQueueAndTheNextSoundWaitsTheTarget)
{
    Harness h(100ms);
    const std::vector<std::int16_t> sound = test::wandering_sound(1470 * 20);
    for (std::size_t f = 0; f < 8; ++f) {
        h.output->submit(std::span(sound).subspan(f * 2940, 2940));
        h.clock.advance(kFrame);
    }
    ASSERT_TRUE(h.device->playing());
    h.output->flush();
    EXPECT_FALSE(h.device->playing());
    EXPECT_EQ(h.device->queued_frames(), 0u);
    EXPECT_EQ(h.output->queue().pending_buffers(), 0u);
    // As at the start: 100 ms is passed at the fourth frame after the restart (frame 3).
    std::optional<std::size_t> started;
    for (std::size_t f = 0; f < 8 && !started; ++f) {
        h.output->submit(std::span(sound).subspan(f * 2940, 2940));
        if (h.device->playing()) {
            started = f;
        }
        h.clock.advance(kFrame);
    }
    EXPECT_EQ(started, std::optional<std::size_t>(3));
    EXPECT_EQ(h.output->counters().underruns, 0u);
}

// After a flush the sound rises from silence over kFadeInFrames instead of jumping to its level
// (a click): on a steady level, no step between two frames is larger than one step of the ramp.
TEST(AudioPause, SoundAfterAFlushFadesIn)
{
    constexpr std::int16_t kLevel = 16000;
    const float level = static_cast<float>(kLevel / 32767.0);
    const std::vector<std::int16_t> sound(2940, kLevel);
    Harness h(100ms);
    const auto frames = [&](int count) {
        for (int f = 0; f < count; ++f) {
            h.output->submit(sound);
            h.clock.advance(kFrame);
        }
    };
    frames(8);
    h.output->flush();
    const std::size_t from = h.device->played().size();
    frames(12);
    const std::vector<float> after(h.device->played().begin() + static_cast<std::ptrdiff_t>(from),
                                   h.device->played().end());
    ASSERT_GT(after.size(), 2 * (AudioOutput::kFadeInFrames + 1000));
    float largest_step = 0.0f;
    for (std::size_t i = 2; i < after.size(); ++i) {
        largest_step = std::max(largest_step, std::abs(after[i] - after[i - 2]));
    }
    EXPECT_LE(largest_step, level / AudioOutput::kFadeInFrames * 1.001f);
    EXPECT_FLOAT_EQ(after.back(), level) << "the sound comes back to its level";
}

} // namespace
} // namespace marvex
