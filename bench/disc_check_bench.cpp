// The disc check's work per sector: check_sector on Mode 2 form 1 and form 2 sectors and on Mode 1
// sectors, the hashes of a track file, and the whole check of a 64 MB image (sectors and hashes on two
// threads). Bytes per second are bytes of image.
#include "author/mastering/sector.hpp"
#include "core/check/disc_check.hpp"
#include "core/check/file_hashes.hpp"
#include "core/check/sector_check.hpp"
#include "tests/support/disc_builder.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace marvex {
namespace {

std::vector<std::uint8_t> payload(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return data;
}

void run_sector(benchmark::State& state, const author::RawSector& sector)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(check::check_sector(sector, 1000));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xa::kSectorBytes));
}

void BM_CheckForm1(benchmark::State& state)
{
    run_sector(state, author::master_mode2_sector(1000, author::Subheader{1, 0, 0x48, 0}, payload(2048)));
}
BENCHMARK(BM_CheckForm1);

void BM_CheckForm2(benchmark::State& state)
{
    run_sector(state, author::master_mode2_sector(1000, author::Subheader{1, 1, 0x64, 1}, payload(2324)));
}
BENCHMARK(BM_CheckForm2);

void BM_CheckMode1(benchmark::State& state)
{
    run_sector(state, test::mode1_sector(1000, payload(2048)));
}
BENCHMARK(BM_CheckMode1);

void BM_HashFile(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = payload(16u << 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(check::hash_file(bytes));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_HashFile)->Unit(benchmark::kMillisecond);

// A raw image of form 1 and form 2 sectors by turns (three form 1 to one form 2, as picture and
// sound sectors are mixed), checked and hashed as `marvex --check` does.
void BM_CheckDisc(benchmark::State& state)
{
    constexpr std::uint32_t kSectors = 64u * 1000 * 1000 / xa::kSectorBytes;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{kSectors} * xa::kSectorBytes);
    const std::vector<std::uint8_t> data = payload(2324);
    for (std::uint32_t lba = 0; lba < kSectors; ++lba) {
        const author::Subheader subheader =
            lba % 4 == 3 ? author::Subheader{1, 1, 0x64, 1} : author::Subheader{1, 0, 0x48, 0};
        const author::RawSector sector = author::master_mode2_sector(lba, subheader, data);
        bytes.insert(bytes.end(), sector.begin(), sector.end());
    }
    auto image = image_from_bytes(std::move(bytes), "bench.bin");
    if (!image) {
        state.SkipWithError("image");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(check::check_disc(*image, "bench.bin"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSectors * xa::kSectorBytes));
}
BENCHMARK(BM_CheckDisc)->Unit(benchmark::kMillisecond)->UseRealTime(); // two threads

} // namespace
} // namespace marvex

BENCHMARK_MAIN();
