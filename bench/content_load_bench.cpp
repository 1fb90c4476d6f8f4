// Load time of whole discs: `load_disc_image` on a raw image and on the same image zipped (DEFLATE),
// beside `cat FILE >/dev/null` and `unzip -p ZIP >/dev/null` on the same files in the same run.
//
// The images are not part of the repository; name them with environment variables, e.g.
//   for i in $(seq 102); do cat tests/data/slideshow/slideshow.bin; done > /tmp/bench/disc.bin   # ~650 MB
//   (cd /tmp/bench && zip -q -6 disc.zip disc.bin)
//   MARVEX_BENCH_RAW=/tmp/bench/disc.bin MARVEX_BENCH_ZIP=/tmp/bench/disc.zip build/release/bench/content_load_bench
//
// BM_OpenZip opens the archive without reading an entry: libzip's directory and the check's own walk of
// it, the cost that grows with the number of entries (try an archive of many small files).
#include "core/content/loader.hpp"
#include "core/content/zip_archive.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char* env_path(const char* name)
{
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

void report_bytes(benchmark::State& state, const char* path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(ec ? 0 : size));
}

void load(benchmark::State& state, const char* variable)
{
    const char* path = env_path(variable);
    if (path == nullptr) {
        state.SkipWithError((std::string(variable) + " is not set").c_str());
        return;
    }
    for (auto _ : state) {
        auto image = marvex::load_disc_image(path);
        if (!image) {
            state.SkipWithError(image.error().to_string().c_str());
            return;
        }
        benchmark::DoNotOptimize(image->sector_count());
    }
    report_bytes(state, path);
}

void shell(benchmark::State& state, const char* variable, const char* command)
{
    const char* path = env_path(variable);
    if (path == nullptr) {
        state.SkipWithError((std::string(variable) + " is not set").c_str());
        return;
    }
    const std::string line = std::string(command) + " '" + path + "' >/dev/null";
    for (auto _ : state) {
        if (std::system(line.c_str()) != 0) {
            state.SkipWithError(("failed: " + line).c_str());
            return;
        }
    }
    report_bytes(state, path);
}

void BM_LoadRaw(benchmark::State& state)
{
    load(state, "MARVEX_BENCH_RAW");
}

void BM_CatRaw(benchmark::State& state)
{
    shell(state, "MARVEX_BENCH_RAW", "cat");
}

void BM_LoadZip(benchmark::State& state)
{
    load(state, "MARVEX_BENCH_ZIP");
}

void BM_OpenZip(benchmark::State& state)
{
    const char* path = env_path("MARVEX_BENCH_ZIP");
    if (path == nullptr) {
        state.SkipWithError("MARVEX_BENCH_ZIP is not set");
        return;
    }
    for (auto _ : state) {
        auto file = marvex::RegularFile::open(path);
        if (!file) {
            state.SkipWithError(file.error().message.c_str());
            return;
        }
        auto archive = marvex::ZipArchive::open_file(std::move(*file));
        if (!archive) {
            state.SkipWithError(archive.error().to_string().c_str());
            return;
        }
        benchmark::DoNotOptimize(archive);
    }
}

void BM_UnzipZip(benchmark::State& state)
{
    shell(state, "MARVEX_BENCH_ZIP", "unzip -p");
}

// Whole-file runs: a few iterations of real time are enough and keep the run short.
BENCHMARK(BM_CatRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UnzipZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenZip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
