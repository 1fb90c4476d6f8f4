// step_frame over a long stream: the sample disc's pictures and stereo sound with interactive
// commands between pictures (time-out destinations, no-op jumps and short forward jumps), looped
// for ever by a backward jump at its end. One benchmark iteration is one host frame.
#include "core/player/player.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace marvex;

constexpr std::size_t kSector = 2352;

void append_sector(std::vector<std::uint8_t>& image, const test::SectorSpec& sector_spec)
{
    const auto raw =
        author::master_mode2_sector(static_cast<LBA>(image.size() / kSector), sector_spec.subheader, sector_spec.data);
    image.insert(image.end(), raw.begin(), raw.end());
}

enum class Pictures { Kept, Blanked };

// The sample disc's sectors from its first picture on, a command after every tenth picture end.
// With `Blanked` every picture sector is replaced by one that routing drops, which leaves the
// player's own work: reading, routing, sound and commands.
std::vector<std::uint8_t> mixed_stream(Pictures pictures_kept)
{
    const auto source = test::read_file(MARVEX_TEST_DATA_DIR "/slideshow/slideshow.bin");
    std::vector<std::uint8_t> image;
    std::size_t pictures = 0;
    std::size_t commands = 0;
    for (std::size_t at = 16 * kSector; at + kSector <= source.size(); at += kSector) {
        const std::uint8_t* s = source.data() + at;
        if (s[18] & 0x80) {
            continue; // the end-of-file sector: this stream loops instead
        }
        const bool picture_end = s[17] == 0 && (s[18] & 0x09) == 0x08 && s[24] == 0xF2;
        const bool picture = s[17] == 0 && (s[18] & 0x08) != 0 && (s[24] == 0xF1 || s[24] == 0xF2);
        if (picture && pictures_kept == Pictures::Blanked) {
            append_sector(image, test::blank_sector());
        } else {
            image.insert(image.end(), s, s + kSector);
        }
        if (!picture_end || ++pictures % 10 != 0) {
            continue;
        }
        switch (commands++ % 3) {
        case 0:
            append_sector(image, test::command_sector(0x80, test::msf_for(0)));
            break;
        case 1:
            append_sector(image, test::command_sector(0xA0, test::msf_for(0), 0xF0));
            break;
        default:
            // A forward jump to the very next sector: pad so that it lands on a destination.
            while ((image.size() / kSector) % 5 != 4) {
                append_sector(image, test::blank_sector());
            }
            append_sector(image,
                          test::command_sector(0x40, test::msf_for(static_cast<LBA>(image.size() / kSector + 1))));
            break;
        }
    }
    append_sector(image, test::command_sector(0x40, test::msf_for(0))); // back to the start
    return image;
}

void step_mixed_stream(benchmark::State& state)
{
    auto image = image_from_bytes(mixed_stream(state.range(0) != 0 ? Pictures::Kept : Pictures::Blanked));
    if (!image) {
        std::abort();
    }
    Player player;
    player.load_image(std::move(*image));
    for (auto _ : state) {
        if (player.step_frame() != StopReason::Ok) {
            state.SkipWithError("the looped stream ended");
            break;
        }
        benchmark::DoNotOptimize(player.take_audio_samples());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["frames"] = static_cast<double>(player.frames());
    state.counters["failed"] = static_cast<double>(player.failed_pictures());
    state.counters["interactive"] = static_cast<double>(player.interactive());
}

// The sample disc as it is, from load to its end (1,118 host frames per iteration).
void play_sample_disc(benchmark::State& state)
{
    std::int64_t steps = 0;
    for (auto _ : state) {
        Player player;
        if (!player.load_disc(MARVEX_TEST_DATA_DIR "/slideshow/slideshow.cue")) {
            state.SkipWithError("cannot load the sample disc");
            break;
        }
        while (player.step_frame() == StopReason::Ok) {
            benchmark::DoNotOptimize(player.take_audio_samples());
            ++steps;
        }
    }
    state.SetItemsProcessed(steps);
}

} // namespace

BENCHMARK(step_mixed_stream)->ArgName("pictures")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(play_sample_disc)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
