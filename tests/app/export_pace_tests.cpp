// The WAV export keeps pace with the Y4M on whole discs: after every host frame the sound written
// is within a quarter of a second of the pictures, and the file is the player's samples in order
// with only silence added between host frames.
#include "app/files/exports.hpp"
#include "core/player/player.hpp"
#include "tests/support/export_files.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace marvex {
namespace {

constexpr std::int64_t kQuarterSecond = 44100 / 4 * 2; // sample values of both channels

struct PacedRun {
    std::vector<std::vector<std::int16_t>> samples; // the player's, per host frame
    std::vector<std::uint64_t> written;             // values in the WAV after each host frame
    std::int64_t max_lag = 0;                       // pictures minus sound, at its largest
    std::int64_t max_lead = 0;                      // sound minus pictures, at its largest
    std::vector<std::int16_t> wav;                  // the file's sample values
};

PacedRun run_paced(const std::filesystem::path& disc, std::uint32_t frames)
{
    test::TempDir dir;
    Player player;
    EXPECT_TRUE(player.load_disc(disc).has_value()) << disc;
    auto exports = RunExports::open(dir / "run.wav", std::nullopt);
    EXPECT_TRUE(exports.has_value());
    PacedRun run;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const StopReason status = player.step_frame();
        run.samples.push_back(player.take_audio_samples());
        EXPECT_TRUE(exports->add_host_frame(player.frame_buffer(), run.samples.back()).has_value());
        run.written.push_back(exports->wav_values());
        const auto difference = static_cast<std::int64_t>(exports->wav_values()) -
                                static_cast<std::int64_t>(player.host_frames() * SoundClock::kValuesPerHostFrame);
        run.max_lag = std::max(run.max_lag, -difference);
        run.max_lead = std::max(run.max_lead, difference);
        if (status != StopReason::Ok) {
            break;
        }
    }
    EXPECT_TRUE(exports->finish().has_value());
    run.wav = test::read_wav_values(dir / "run.wav");
    return run;
}

// Each host frame's samples stand where that host frame's writing began, and everything between
// them is silence.
void expect_samples_then_silence(const PacedRun& run)
{
    ASSERT_EQ(run.wav.size(), run.written.back());
    std::size_t at = 0;
    for (std::size_t i = 0; i < run.samples.size(); ++i) {
        const auto& s = run.samples[i];
        ASSERT_TRUE(std::equal(s.begin(), s.end(), run.wav.begin() + static_cast<long>(at))) << "host frame " << i;
        ASSERT_TRUE(std::all_of(run.wav.begin() + static_cast<long>(at + s.size()),
                                run.wav.begin() + static_cast<long>(run.written[i]),
                                [](std::int16_t v) { return v == 0; }))
            << "host frame " << i;
        at = run.written[i];
    }
}

TEST(ExportPace, DemoDiscSoundStaysWithThePictures)
{
    const PacedRun run = run_paced(std::filesystem::path(MARVEX_DEMO_DIR) / "demo.cue", 1118);
    ASSERT_EQ(run.samples.size(), 1118u);
    EXPECT_LE(run.max_lag, kQuarterSecond);
    EXPECT_LE(run.max_lead, kQuarterSecond);
    expect_samples_then_silence(run);
    // The demo waits for buttons: silence was needed.
    std::uint64_t produced = 0;
    for (const auto& s : run.samples) {
        produced += s.size();
    }
    EXPECT_LT(produced, run.wav.size());
}

TEST(ExportPace, SampleDiscSoundArrivesAtItsRateAndGetsNoSilence)
{
    const PacedRun run = run_paced(std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.cue", 1118);
    EXPECT_LE(run.max_lag, kQuarterSecond);
    EXPECT_LE(run.max_lead, kQuarterSecond);
    std::vector<std::int16_t> all;
    for (const auto& s : run.samples) {
        all.insert(all.end(), s.begin(), s.end());
    }
    EXPECT_EQ(all.size(), 3175200u);
    EXPECT_EQ(run.wav, all);
}

} // namespace
} // namespace marvex
