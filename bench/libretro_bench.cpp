// One host frame of the libretro core (retro_run through the dlopen'ed library, with callbacks that
// take the picture and the sound and do nothing else) against the headless runner's step
// (set_buttons, step_frame, take_audio_samples) on the sample disc. Both go back to the disc's start
// every 1,000 host frames (outside the timing), before the disc ends.
#include "core/player/player.hpp"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libretro.h>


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

void BM_RetroRun(benchmark::State& state)
{
    void* core = dlopen(MARVEX_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
    if (core == nullptr) {
        state.SkipWithError("cannot open the core");
        return;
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
    entry<void (*)()>(core, "retro_unload_game")();
    entry<void (*)()>(core, "retro_deinit")();
}
BENCHMARK(BM_RetroRun);

} // namespace

BENCHMARK_MAIN();
