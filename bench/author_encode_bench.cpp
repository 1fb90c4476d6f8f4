// Encoding speed of the author library: pictures, XA sound and sector mastering.
#include "author/audio/xa_encoder.hpp"
#include "author/demo/demo_content.hpp"
#include "author/image/fit.hpp"
#include "author/image/image_io.hpp"
#include "author/mastering/sector.hpp"
#include "author/picture/picture_encoder.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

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

// Photographs at a byte budget, every picture once per iteration: the pictures are the images
// (PPM, PNG) in the folder MARVEX_BENCH_PICTURES, fitted to 248 x 216 as marvex-author does;
// `bench/author_quality.sh BUILD_DIR CROPS_DIR` leaves its photographs in CROPS_DIR.
const std::vector<RgbImage>& photographs()
{
    static const std::vector<RgbImage> images = [] {
        std::vector<RgbImage> out;
        const char* dir = std::getenv("MARVEX_BENCH_PICTURES");
        if (dir == nullptr || !std::filesystem::is_directory(dir)) {
            return out;
        }
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            paths.push_back(entry.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            if (auto image = read_image(path)) {
                out.push_back(fit_to_picture(*image, FitSettings{}));
            }
        }
        return out;
    }();
    return images;
}

void BM_EncodePhotographToBudget(benchmark::State& state)
{
    const std::vector<RgbImage>& images = photographs();
    if (images.empty()) {
        state.SkipWithError("set MARVEX_BENCH_PICTURES to a folder of pictures");
        return;
    }
    const PictureSettings settings{100, static_cast<std::size_t>(state.range(0))};
    for (auto _ : state) {
        for (const RgbImage& image : images) {
            benchmark::DoNotOptimize(encode_picture(image, settings));
        }
    }
    // CPU time per picture is 1 / pictures_per_s.
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(images.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EncodePhotographToBudget)->Arg(6144)->Arg(10240)->Arg(16384)->Unit(benchmark::kMillisecond);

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
    const std::vector<std::uint8_t> data(kForm1Bytes, 0x5A);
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
