// The window frontend's sound on a real SDL device: SDL's disk driver plays at its own pace into
// a file, which must hold the player's sound in order, stretched at most slightly, with nothing
// dropped or repeated. Gaps are counted but not required to be absent: they depend on how busy
// the machine is. Run through window_xvfb.sh.
#include "audio_output.hpp"
#include "support/disc_audio.hpp"
#include "support/disc_builder.hpp"
#include "support/stream_compare.hpp"
#include "support/temp_dir.hpp"
#include "support/test_sound.hpp"
#include "window.hpp"
#include "window_test_support.hpp"

#include "audio/xa_encoder.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace marvex {
namespace {

// The real window, asking to quit once it has shown `limit` pictures.
class QuittingWindow final : public Window {
public:
    QuittingWindow(std::unique_ptr<Window> inner, std::size_t limit) : m_inner(std::move(inner)), m_limit(limit) {}
    bool is_open() const override { return m_inner->is_open(); }
    bool is_key_down(HostKey key) const override
    {
        return key == HostKey::Escape ? m_presents >= m_limit : m_inner->is_key_down(key);
    }
    void set_update_interval(std::chrono::duration<double> interval) override
    {
        m_inner->set_update_interval(interval);
    }
    void make_topmost_at_origin() override { m_inner->make_topmost_at_origin(); }
    Result<void, std::string> present(std::span<const std::uint32_t> pixels) override
    {
        ++m_presents;
        return m_inner->present(pixels);
    }
    std::size_t presents() const { return m_presents; }

private:
    std::unique_ptr<Window> m_inner;
    std::size_t m_limit;
    std::size_t m_presents = 0;
};

class QuittingPlatform final : public WindowPlatform {
public:
    explicit QuittingPlatform(std::size_t limit) : m_limit(limit) {}
    Result<ClientSize, std::string> primary_screen_size() override { return m_inner->primary_screen_size(); }
    Result<std::unique_ptr<Window>, std::string> create_window(const WindowSpec& window_spec) override
    {
        auto window = m_inner->create_window(window_spec);
        if (!window) {
            return window;
        }
        auto quitting = std::make_unique<QuittingWindow>(std::move(*window), m_limit);
        m_window = quitting.get();
        return std::unique_ptr<Window>(std::move(quitting));
    }
    std::size_t presents() const { return m_window != nullptr ? m_window->presents() : 0; }

private:
    std::unique_ptr<WindowPlatform> m_inner = sdl_window_platform();
    std::size_t m_limit;
    QuittingWindow* m_window = nullptr; // owned by the frontend while it runs
};

// Continuous stereo 37,800 Hz sound for `seconds`: a sound sector in every fourth sector, filler
// between, as a mastered disc lays it out.
DiscImage sound_disc(int seconds)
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
    return test::raw_image(disc);
}

std::vector<float> read_floats(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = test::read_file(path);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

TEST(WindowSound, DeviceStreamIsThePlayersSoundWithNothingDroppedOrRepeated)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through window_xvfb.sh";
    test::TempDir dir;
    test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    test::ScopedEnv file("SDL_DISKAUDIOFILE", (dir / "device.raw").string());
    constexpr std::size_t kFrames = 90; // three seconds at 30 fps
    const DiscImage image = sound_disc(5);

    Cli cli;
    cli.no_gamepad = true;
    Player player;
    player.load_image(image);
    QuittingPlatform platform(kFrames);
    const auto ran = run_window_on(cli, player, platform);
    ASSERT_TRUE(ran.has_value()) << ran.error().message;
    ASSERT_EQ(platform.presents(), kFrames);

    // The same host frames again, headless: the sound the device was given.
    Player again;
    again.load_image(image);
    std::vector<std::int16_t> sent;
    for (std::size_t i = 0; i < kFrames; ++i) {
        again.step_frame();
        const std::vector<std::int16_t> s = again.take_audio_samples();
        sent.insert(sent.end(), s.begin(), s.end());
    }
    const std::vector<float> played = read_floats(dir / "device.raw");
    const test::StreamComparison c = test::compare_streams(played, to_float_samples(sent, 1.0));
    EXPECT_EQ(c.skipped_frames, 0u) << "sound dropped";
    EXPECT_EQ(c.repeated_frames, 0u);
    EXPECT_EQ(c.unmatched_frames, 0u);
    // Everything but what was still queued at the end reached the device: at most 16 buffers of
    // one sector each.
    const double sent_frames = static_cast<double>(sent.size() / 2);
    EXPECT_GT(c.sent_position, sent_frames - 16 * 2352 - 2048);
    EXPECT_GT(c.matched_frames, 44100u);
    RecordProperty("gaps", static_cast<int>(c.gaps));
    RecordProperty("gap_frames", static_cast<int>(c.gap_frames));
}

} // namespace
} // namespace marvex
