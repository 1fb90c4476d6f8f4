// Encoding speed of the author library: pictures, XA sound and sector mastering.
#include "author/audio/xa_encoder.hpp"
#include "author/demo/demo_content.hpp"
#include "author/mastering/sector.hpp"
#include "author/picture/picture_encoder.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace marvex::author;

const RgbImage& busy_picture()
{
    static const RgbImage image = demo_intro_frames()[10];
    return image;
}

void BM_EncodePictureAtQuality(benchmark::State& state)
{
    const PictureSettings settings{static_cast<int>(state.range(0)), 0};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = encode_picture(busy_picture(), settings);
        bytes = encoded->packet.size();
        benchmark::DoNotOptimize(encoded);
    }
    state.counters["packet_bytes"] = static_cast<double>(bytes);
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodePictureAtQuality)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// With a budget the rate control searches the scale: the slow path of a disc build.
void BM_EncodePictureToBudget(benchmark::State& state)
{
    const PictureSettings settings{100, static_cast<std::size_t>(state.range(0))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode_picture(busy_picture(), settings));
    }
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodePictureToBudget)->Arg(4000)->Arg(10240)->Unit(benchmark::kMillisecond);

// Seconds of sound encoded per second of work (the real-time factor).
void BM_EncodeXa(benchmark::State& state)
{
    const PcmAudio tune = demo_tune(DemoTune::Intro); // 4 s, 37,800 Hz mono
    const XaFormat format{state.range(0) ? XaChannels::Stereo : XaChannels::Mono, XaRate::Hz37800};
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode_xa(tune, format));
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 4.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeXa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MasterForm1Sector(benchmark::State& state)
{
    const std::vector<std::uint8_t> data(kForm1DataBytes, 0x5A);
    std::uint32_t lba = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(master_mode2_sector(lba++, Subheader{1, 0, 0x48, 0}, data));
    }
    state.counters["sectors_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MasterForm1Sector);

} // namespace

BENCHMARK_MAIN();
