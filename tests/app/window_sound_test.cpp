// The program's sound in window mode (run through window_xvfb.sh): marvex plays a disc of
// continuous sound in a window with SDL's disk audio driver, which consumes the sound at its own
// pace into a file. That file must hold the player's sound in order, stretched at most slightly,
// with nothing dropped, repeated or foreign. Gaps are not required to be absent: they depend on how
// busy the machine is (the sound benchmark counts them).
#include "app/audio/audio_output.hpp"
#include "core/player/player.hpp"
#include "tests/app/window_test_support.hpp"
#include "tests/support/disc_audio.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/stream_compare.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_sound.hpp"

#include "author/audio/xa_encoder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace marvex {
namespace {

// Continuous stereo 37,800 Hz sound for `seconds`: a sound sector in every fourth sector, filler
// between, as a mastered disc lays it out.
std::vector<test::SectorSpec> sound_disc(int seconds)
{
    author::PcmAudio pcm{44100, 2, test::wandering_sound(static_cast<std::size_t>(seconds) * 44100)};
    const author::XaFormat format{author::XaChannels::Stereo, author::XaRate::Hz37800};
    std::vector<test::SectorSpec> disc;
    for (const author::XaPayload& payload : author::encode_xa(pcm, format)) {
        disc.push_back(test::sound_sector(payload, test::kCodingStereo37800));
        for (int i = 0; i < 3; ++i) {
            disc.push_back(test::filler_sector());
        }
    }
    return disc;
}

std::vector<float> read_floats(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = test::read_file(path);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

std::string text_of(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = test::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

std::uintmax_t size_or_zero(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The player's sound from the start of the disc, at least `frames` sample frames of it.
std::vector<float> player_sound(const std::filesystem::path& disc, std::size_t frames)
{
    Player player;
    EXPECT_TRUE(player.load_disc(disc).has_value());
    std::vector<std::int16_t> sent;
    while (sent.size() / 2 < frames && player.step_frame() == StopReason::Ok) {
        const std::vector<std::int16_t> s = player.take_audio_samples();
        sent.insert(sent.end(), s.begin(), s.end());
    }
    return to_float_samples(sent, 1.0);
}

TEST(WindowSound, DeviceStreamIsThePlayersSoundWithNothingDroppedOrRepeated)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through window_xvfb.sh";
    const test::TempDir dir;
    const std::vector<test::SectorSpec> sectors = sound_disc(8);
    const std::filesystem::path disc = test::write_raw_disc(dir, sectors);
    const std::filesystem::path device = dir / "device.raw";
    const std::string d = test::host_path(dir.path());
    // Leaks are left to the in-process window tests (see window_e2e_test.cpp); the user's data folder is
    // the run's own on Linux.
    test::run_command("( XDG_DATA_HOME='" + d +
                      "/data' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" SDL_AUDIODRIVER=disk "
                      "SDL_DISKAUDIOFILE='" +
                      device.string() + "' " + test::marvex_command() + " --no-gamepad '" + disc.string() +
                      "' </dev/null >" + d + "/out 2>" + d + "/err; echo $? >" + d + "/status.tmp; mv " + d +
                      "/status.tmp " + d + "/status ) >/dev/null 2>&1 &");
    const std::string id = test::find_window("Marvex");
    ASSERT_FALSE(id.empty());
    // Let the device take about five seconds (bounded: 30 s), then quit with Escape. On a machine busy
    // with other work the queue may run dry at times and the device then writes silence, so five
    // seconds leave room for well over one second of the disc's sound even then.
    constexpr std::uintmax_t kFiveSeconds = 5 * 44100 * 2 * sizeof(float);
    for (int i = 0; i < 600 && size_or_zero(device) < kFiveSeconds; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    test::run_command("xdotool windowfocus --sync " + id + " keydown Escape >/dev/null 2>&1");
    for (int i = 0; i < 400 && !std::filesystem::exists(dir / "status"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    test::run_command("xdotool keyup Escape >/dev/null 2>&1");
    ASSERT_TRUE(std::filesystem::exists(dir / "status"));
    const std::string err = text_of(dir / "err");
    EXPECT_EQ(std::stoi(text_of(dir / "status")), 0) << err;
    EXPECT_EQ(err.find("audio unavailable"), std::string::npos) << err;

    const std::vector<float> played = read_floats(device);
    const test::StreamComparison c = test::compare_streams(played, player_sound(disc, played.size() / 2 + 44100));
    EXPECT_EQ(c.skipped_frames, 0u) << "sound dropped";
    EXPECT_EQ(c.repeated_frames, 0u);
    EXPECT_EQ(c.unmatched_frames, 0u);
    EXPECT_GT(c.matched_frames, 44100u) << "the device played a second of the sound at least";
    RecordProperty("gaps", static_cast<int>(c.gaps));
    RecordProperty("gap_frames", static_cast<int>(c.gap_frames));
}

} // namespace
} // namespace marvex
