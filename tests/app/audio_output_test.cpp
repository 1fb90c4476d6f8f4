#include "app/audio/audio_output.hpp"
#include "app/sdl/sdl_audio.hpp"

#include "tests/app/simulated_audio.hpp"
#include "tests/app/window_test_support.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_sound.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace marvex {
namespace {

using namespace std::chrono_literals;

// A queue that the device never drains: it only records what was appended.
class StalledQueue final : public AudioQueue {
public:
    explicit StalledQueue(std::vector<std::vector<float>>& sink) : m_sink(sink) {}
    std::size_t pending_buffers() override { return m_sink.size(); }
    std::size_t queued_frames() override
    {
        std::size_t samples = 0;
        for (const auto& b : m_sink) {
            samples += b.size();
        }
        return samples / 2;
    }
    void append(std::vector<float> samples) override { m_sink.push_back(std::move(samples)); }
    void set_playing(bool) override {}
    void clear() override { m_sink.clear(); }

private:
    std::vector<std::vector<float>>& m_sink;
};

// The output stays stopped throughout: its frames come 1 ms apart, far below the 250 ms target.
std::optional<AudioOutput> stalled_output(std::vector<std::vector<float>>& appended, const MonotonicClock& clock)
{
    return std::optional<AudioOutput>(std::in_place, std::make_unique<StalledQueue>(appended), 1.0, 250ms, clock);
}

TEST(AudioConversion, DividesBy32767WithoutClampingAndAppliesTheVolume)
{
    const std::vector<std::int16_t> in{32767, -32768, 0, 1, -16384};
    const std::vector<float> full = to_float_samples(in, 1.0);
    EXPECT_EQ(full[0], 1.0f);
    EXPECT_EQ(full[1], static_cast<float>(-32768 / 32767.0));
    EXPECT_LT(full[1], -1.0f);
    EXPECT_EQ(full[2], 0.0f);
    EXPECT_EQ(full[3], static_cast<float>(1 / 32767.0));
    const std::vector<float> half = to_float_samples(in, 0.5);
    for (std::size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(half[i], full[i] * 0.5f) << i;
    }
}

TEST(AudioSubmit, SixteenPendingBuffersDropWholeFrames)
{
    test::SimulatedClock clock;
    std::vector<std::vector<float>> appended;
    std::optional<AudioOutput> out = stalled_output(appended, clock);
    for (std::int16_t frame = 1; frame <= 20; ++frame) {
        const std::vector<std::int16_t> samples(6, frame);
        submit_samples(samples, out);
        clock.advance(1ms);
    }
    ASSERT_EQ(appended.size(), kMaxPendingBuffers);
    EXPECT_EQ(out->queue().pending_buffers(), 16u);
    EXPECT_EQ(out->counters().dropped_buffers, 4u);
    // Each frame's three sample pairs go out whole, in order: the two newest pairs wait in the
    // resampler, so buffer i ends with frame i's first pair.
    ASSERT_EQ(appended[0].size(), 2u);
    for (std::size_t i = 1; i < appended.size(); ++i) {
        ASSERT_EQ(appended[i].size(), 6u) << i;
        EXPECT_EQ(appended[i][0], static_cast<float>(i / 32767.0)) << "frame " << i << " follows frame " << i - 1;
        EXPECT_EQ(appended[i][5], static_cast<float>((i + 1) / 32767.0)) << i;
    }
}

TEST(AudioSubmit, HostFrameWithoutSamplesAppendsNothing)
{
    test::SimulatedClock clock;
    std::vector<std::vector<float>> appended;
    std::optional<AudioOutput> out = stalled_output(appended, clock);
    submit_samples({}, out);
    EXPECT_TRUE(appended.empty());
}

// The real SDL device on the disk driver, which writes the device stream into a file.
class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env.emplace_back(std::make_unique<test::ScopedEnv>("SDL_AUDIODRIVER", "disk"));
        m_env.emplace_back(std::make_unique<test::ScopedEnv>("SDL_DISKAUDIOFILE", (m_dir / "out.raw").string()));
    }
    void TearDown() override { SDL_Quit(); }
    void set_delay_ms(int ms)
    {
        m_env.emplace_back(std::make_unique<test::ScopedEnv>("SDL_DISKAUDIODELAY", std::to_string(ms)));
    }

    test::TempDir m_dir;
    // SDL's disk driver on Windows writes to a file named by the delay's value when a delay is set (its
    // getenv hands out one shared buffer, and the delay is read after the file name): such a file then
    // lands in the test's own folder.
    test::ScopedCurrentDir m_current{m_dir.path()};
    std::vector<std::unique_ptr<test::ScopedEnv>> m_env;
};

TEST_F(DiskAudio, VolumeZeroOpensNoDevice)
{
    test::LogCapture log;
    EXPECT_FALSE(init_audio(0, 80ms).has_value());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out.raw"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DiskAudio, UnknownDriverWarnsOnceAndContinuesWithout)
{
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    test::LogCapture log;
    EXPECT_FALSE(init_audio(100, 80ms).has_value());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("warning marvex: audio unavailable: ", 0), 0u) << lines[0];
}

TEST_F(DiskAudio, CapturedStreamHoldsTheSamplesAtTheVolume)
{
#if !defined(_WIN32)
    set_delay_ms(2); // on Windows the stream would go to a file named "2" (see the fixture)
#endif
    {
        std::optional<AudioOutput> out = init_audio(50, 20ms);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->volume(), 0.5);
        std::vector<std::int16_t> samples;
        for (int i = 0; i < 3000; ++i) {
            samples.push_back(static_cast<std::int16_t>(i * 21 - 32768 + 1));
        }
        samples.push_back(-32768);
        samples.push_back(-32768);
        submit_samples(samples, out);
        // The two newest pairs wait in the resampler for the next sound: two more pairs let them out.
        const std::vector<std::int16_t> next(4, 0);
        submit_samples(next, out);
        // Host frames without sound until the device has started and taken both buffers (bounded).
        bool started = false;
        for (int i = 0; i < 2000 && (!started || out->queue().pending_buffers() > 0); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            submit_samples({}, out);
            started = started || out->playing();
        }
        ASSERT_EQ(out->queue().pending_buffers(), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let the last block reach the file
        const std::vector<float> expected = to_float_samples(samples, 0.5);
        out.reset();

        const std::vector<std::uint8_t> bytes = test::read_file(m_dir / "out.raw");
        std::vector<float> stream(bytes.size() / sizeof(float));
        std::memcpy(stream.data(), bytes.data(), stream.size() * sizeof(float));
        const auto first = std::find(stream.begin(), stream.end(), expected.front());
        ASSERT_NE(first, stream.end()) << "the first sample reached the device";
        ASSERT_GE(static_cast<std::size_t>(stream.end() - first), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first));
        EXPECT_EQ(expected.back(), static_cast<float>(-32768 / 32767.0 * 0.5));
    }
}

TEST_F(DiskAudio, DeviceQueueStopsAtSixteenPendingBuffers)
{
    // A slow device: one block of 1,024 sample pairs every 300 ms, while each frame holds 4,096 pairs,
    // so no appended buffer can be used up during the test.
    set_delay_ms(300);
    std::optional<AudioOutput> out = init_audio(100, 20ms);
    ASSERT_TRUE(out.has_value());
    const std::vector<std::int16_t> frame(4096 * 2, 1000);
    for (int i = 0; i < 20; ++i) {
        submit_samples(frame, out);
        EXPECT_EQ(out->queue().pending_buffers(), std::min<std::size_t>(i + 1, 16)) << "after frame " << i;
    }
}

} // namespace
} // namespace marvex
