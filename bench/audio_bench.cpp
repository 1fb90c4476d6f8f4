// XA ADPCM sector decoding with resampling to 44,100 Hz, for the four kinds of sound sector.
#include "core/audio/xa_decoder.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A sound payload with varied filters, ranges and nibbles, as recorded sound has.
std::vector<std::uint8_t> noisy_payload()
{
    std::mt19937 random(1234);
    std::vector<std::uint8_t> payload(2324);
    for (auto& byte : payload) {
        byte = static_cast<std::uint8_t>(random());
    }
    for (std::size_t g = 0; g < 18; ++g) {
        for (std::size_t u = 0; u < 8; ++u) {
            // Filters 0-3, ranges 4-12: keeps the samples inside 16 bits most of the time.
            payload[128 * g + u + (u & 4)] = static_cast<std::uint8_t>((random() % 4) << 4 | (4 + random() % 9));
        }
    }
    return payload;
}

void decode_sector(benchmark::State& state)
{
    const auto coding = static_cast<std::uint8_t>(state.range(0));
    const auto payload = noisy_payload();
    marvex::AdpcmHistory history;
    std::vector<std::int16_t> out;
    out.reserve(2 * 9408);
    std::size_t pairs = 0;
    for (auto _ : state) {
        out.clear();
        marvex::decode_xa_sector(payload, coding, history, out);
        benchmark::DoNotOptimize(out.data());
        pairs += out.size() / 2;
    }
    const std::size_t decoded = (coding & 1) ? 2 * 2016 : 4032; // source samples, both channels
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
    state.counters["out_pairs/s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(decode_sector)->ArgName("coding")->Arg(0x00)->Arg(0x04)->Arg(0x01)->Arg(0x05)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
