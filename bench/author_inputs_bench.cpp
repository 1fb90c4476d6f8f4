// The author tool's inputs: reading a 12-megapixel phone photo, fitting it to the disc's picture,
// and resampling sound with libsoxr.
#include "author/audio/pcm.hpp"
#include "author/image/fit.hpp"
#include "author/image/image_io.hpp"
#include "tests/support/picture_files.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace marvex::author;

// 4000 x 3000 of fine detail (a pattern that no two neighbouring pixels share).
const RgbImage& photo()
{
    static const RgbImage image = [] {
        RgbImage out{4000, 3000, {}};
        out.rgb.resize(4000ull * 3000 * 3);
        for (std::size_t i = 0; i < out.rgb.size(); ++i) {
            out.rgb[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        }
        return out;
    }();
    return image;
}

void BM_ReadPhotoJpeg(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = marvex::test::jpeg_file(photo(), 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_image(file));
    }
    state.counters["megapixels_per_s"] =
        benchmark::Counter(12.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPhotoJpeg)->Unit(benchmark::kMillisecond);

void BM_FitPhoto(benchmark::State& state)
{
    const FitSettings fit{static_cast<FitMode>(state.range(0)), {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(fit_to_picture(photo(), fit));
    }
}
BENCHMARK(BM_FitPhoto)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Ten seconds of 44,100 Hz stereo to the disc's 37,800 Hz.
void BM_ResampleSound(benchmark::State& state)
{
    PcmAudio sound{44100, 2, std::vector<std::int16_t>(441000 * 2)};
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        sound.samples[i] = static_cast<std::int16_t>(std::lround(9000.0 * std::sin(static_cast<double>(i) * 0.01)));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(resample(sound, 37800));
    }
    state.counters["x_real_time"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResampleSound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
