// One host frame of the libretro core (retro_run through the dlopen'ed library, with callbacks that
// take the picture and the sound and do nothing else) against the headless runner's step
// (set_buttons, step_frame, take_audio_samples) on the sample disc. Both go back to the disc's start
// every 1,000 host frames (outside the timing), before the disc ends. Save states: retro_serialize
// and retro_unserialize of the same core.
#include "core/player/player.hpp"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libretro.h>

#include <vector>

namespace {

using namespace marvex;

constexpr int kFramesPerPass = 1000;
constexpr const char* kDisc = MARVEX_TEST_DATA_DIR "/slideshow/slideshow.cue";

void BM_HeadlessStep(benchmark::State& state)
{
    Player player;
    if (!player.load_disc(kDisc)) {
        state.SkipWithError("cannot load the sample disc");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        player.set_buttons(ButtonSet{});
        benchmark::DoNotOptimize(player.step_frame());
        benchmark::DoNotOptimize(player.take_audio_samples());
        if (++frame == kFramesPerPass) {
            state.PauseTiming();
            player.restart();
            frame = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HeadlessStep);

bool environment(unsigned command, void* data)
{
    if (command == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT) {
        return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    }
    return false;
}
void video_refresh(const void* data, unsigned, unsigned, std::size_t)
{
    benchmark::DoNotOptimize(data);
}
std::size_t audio_batch(const std::int16_t* data, std::size_t frames)
{
    benchmark::DoNotOptimize(data);
    return frames;
}
void input_poll() {}
std::int16_t input_state(unsigned, unsigned, unsigned, unsigned)
{
    return 0;
}

template <class F> F entry(void* library, const char* name)
{
    return reinterpret_cast<F>(dlsym(library, name));
}

// The core, opened and initialised with the sample disc loaded; null (and the benchmark skipped)
// when that fails.
void* open_core_with_disc(benchmark::State& state)
{
    void* core = dlopen(MARVEX_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
    if (core == nullptr) {
        state.SkipWithError("cannot open the core");
        return nullptr;
    }
    entry<void (*)(retro_environment_t)>(core, "retro_set_environment")(environment);
    entry<void (*)(retro_video_refresh_t)>(core, "retro_set_video_refresh")(video_refresh);
    entry<void (*)(retro_audio_sample_batch_t)>(core, "retro_set_audio_sample_batch")(audio_batch);
    entry<void (*)(retro_input_poll_t)>(core, "retro_set_input_poll")(input_poll);
    entry<void (*)(retro_input_state_t)>(core, "retro_set_input_state")(input_state);
    entry<void (*)()>(core, "retro_init")();
    const retro_game_info game{kDisc, nullptr, 0, nullptr};
    if (!entry<bool (*)(const retro_game_info*)>(core, "retro_load_game")(&game)) {
        state.SkipWithError("the core cannot load the sample disc");
        return nullptr;
    }
    return core;
}

void close_core(void* core)
{
    entry<void (*)()>(core, "retro_unload_game")();
    entry<void (*)()>(core, "retro_deinit")();
}

void BM_RetroRun(benchmark::State& state)
{
    void* core = open_core_with_disc(state);
    if (core == nullptr) {
        return;
    }
    const auto run = entry<void (*)()>(core, "retro_run");
    const auto reset = entry<void (*)()>(core, "retro_reset");
    int frame = 0;
    for (auto _ : state) {
        run();
        if (++frame == kFramesPerPass) {
            state.PauseTiming();
            reset();
            frame = 0;
            state.ResumeTiming();
        }
    }
    close_core(core);
}
BENCHMARK(BM_RetroRun);

// Save states at a typical moment of the sample disc (after host frame 300: a picture on screen,
// a packet being gathered), through the loaded core into a buffer of retro_serialize_size bytes,
// as a frontend's rewind and run-ahead do every frame.
enum class StateCall { Serialize, Unserialize, RunAndSerialize };

void BM_RetroState(benchmark::State& state, StateCall call)
{
    void* core = open_core_with_disc(state);
    if (core == nullptr) {
        return;
    }
    const auto run = entry<void (*)()>(core, "retro_run");
    const auto serialize = entry<bool (*)(void*, std::size_t)>(core, "retro_serialize");
    const auto unserialize = entry<bool (*)(const void*, std::size_t)>(core, "retro_unserialize");
    for (int i = 0; i < 301; ++i) {
        run();
    }
    std::vector<std::uint8_t> buffer(entry<std::size_t (*)()>(core, "retro_serialize_size")());
    if (!serialize(buffer.data(), buffer.size())) {
        state.SkipWithError("retro_serialize failed");
        close_core(core);
        return;
    }
    bool ok = true;
    for (auto _ : state) {
        switch (call) {
        case StateCall::Serialize:
            ok = serialize(buffer.data(), buffer.size()) && ok;
            break;
        case StateCall::Unserialize:
            ok = unserialize(buffer.data(), buffer.size()) && ok;
            break;
        case StateCall::RunAndSerialize:
            run();
            ok = serialize(buffer.data(), buffer.size()) && ok;
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    if (!ok) {
        state.SkipWithError("a state call failed");
    }
    state.counters["state_bytes"] = static_cast<double>(buffer.size());
    close_core(core);
}
BENCHMARK_CAPTURE(BM_RetroState, serialize, StateCall::Serialize)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RetroState, unserialize, StateCall::Unserialize)->Unit(benchmark::kMicrosecond);
// One frame of rewind: retro_run then retro_serialize (the disc plays on past the end: the
// benchmark runs well under its 1,081 host frames).
BENCHMARK_CAPTURE(BM_RetroState, run_and_serialize, StateCall::RunAndSerialize)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(700);

} // namespace

BENCHMARK_MAIN();
