// The window frontend's per-frame sound work: converting and resampling one host frame of the
// player's sound (1,470 stereo frames) for the device, and the whole submit with the rate control.
#include "app/audio/audio_output.hpp"
#include "app/audio/audio_resampler.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace marvex;

std::vector<std::int16_t> host_frame_of_sound()
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 1470; ++i) {
        const auto v = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(i * 0.05)));
        samples.push_back(v);
        samples.push_back(static_cast<std::int16_t>(-v));
    }
    return samples;
}

// The conversion alone, as the output did it before it resampled.
void convert(benchmark::State& state)
{
    const std::vector<std::int16_t> samples = host_frame_of_sound();
    for (auto _ : state) {
        benchmark::DoNotOptimize(to_float_samples(samples, 1.0));
    }
    state.SetItemsProcessed(state.iterations() * 1470);
}
BENCHMARK(convert);

// Argument: the ratio's distance from 1 in parts per ten thousand (0: the exact path).
void resample(benchmark::State& state)
{
    const std::vector<std::int16_t> samples = host_frame_of_sound();
    AudioResampler resampler(1.0);
    const double ratio = 1.0 + static_cast<double>(state.range(0)) / 10000.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resampler.process(samples, ratio));
    }
    state.SetItemsProcessed(state.iterations() * 1470);
}
BENCHMARK(resample)->Arg(0)->Arg(30)->Arg(-50);

// A device that takes everything at once, so the output keeps playing.
class DrainedQueue final : public AudioQueue {
public:
    std::size_t pending_buffers() override { return 0; }
    std::size_t queued_frames() override { return 4410; }
    void append(std::vector<float> samples) override { benchmark::DoNotOptimize(samples.data()); }
    void set_playing(bool) override {}
    void clear() override {}
};

class TickingClock final : public MonotonicClock {
public:
    Time now() const override { return m_now += std::chrono::nanoseconds(33'333'333); }
    void sleep_until(Time) override {}

private:
    mutable Time m_now{};
};

void submit(benchmark::State& state)
{
    const std::vector<std::int16_t> samples = host_frame_of_sound();
    TickingClock clock;
    AudioOutput output(std::make_unique<DrainedQueue>(), 1.0, std::chrono::milliseconds(100), clock);
    for (auto _ : state) {
        output.submit(samples);
    }
    state.SetItemsProcessed(state.iterations() * 1470);
}
BENCHMARK(submit);

} // namespace

BENCHMARK_MAIN();
