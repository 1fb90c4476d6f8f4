// Snapshots of the sample disc: save_state and restore_state at a typical moment (host frame 301,
// a picture half gathered), and the snapshot sizes over the whole disc (counters: the size at that
// moment and the largest at any host frame).
#include "core/player/player.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace marvex;

constexpr std::uint64_t kTypicalFrame = 301;

Player sample_player_at(std::uint64_t host_frame)
{
    Player player;
    if (!player.load_disc(MARVEX_TEST_DATA_DIR "/slideshow/slideshow.cue")) {
        std::abort();
    }
    while (player.host_frames() < host_frame) {
        player.step_frame();
        player.take_audio_samples(); // as a frontend does every host frame
    }
    return player;
}

void BM_SaveState(benchmark::State& state)
{
    const Player player = sample_player_at(kTypicalFrame);
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = player.save_state();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);

void BM_RestoreState(benchmark::State& state)
{
    Player player = sample_player_at(kTypicalFrame);
    const auto bytes = player.save_state();
    for (auto _ : state) {
        if (!player.restore_state(bytes)) {
            state.SkipWithError("restore refused");
            break;
        }
    }
}
BENCHMARK(BM_RestoreState)->Unit(benchmark::kMicrosecond);

void BM_SaveAndRestore(benchmark::State& state)
{
    Player player = sample_player_at(kTypicalFrame);
    for (auto _ : state) {
        const auto bytes = player.save_state();
        if (!player.restore_state(bytes)) {
            state.SkipWithError("restore refused");
            break;
        }
    }
}
BENCHMARK(BM_SaveAndRestore)->Unit(benchmark::kMicrosecond);

// One iteration plays the whole disc, saving after every host frame.
void BM_SnapshotSizesOverTheDisc(benchmark::State& state)
{
    std::size_t largest = 0;
    std::size_t total = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        Player player = sample_player_at(0);
        largest = total = frames = 0;
        while (player.step_frame() == StopReason::Ok) {
            player.take_audio_samples();
            const std::size_t size = player.save_state().size();
            largest = std::max(largest, size);
            total += size;
            ++frames;
        }
    }
    state.counters["largest_bytes"] = static_cast<double>(largest);
    state.counters["mean_bytes"] = frames ? static_cast<double>(total) / static_cast<double>(frames) : 0.0;
    state.counters["host_frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_SnapshotSizesOverTheDisc)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
