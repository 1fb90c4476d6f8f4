// Sound encoded by the author library, decoded with the player's own XA ADPCM decoder.
#include "author/audio/xa_encoder.hpp"
#include "author/demo/demo_content.hpp"
#include "author/quality/measure.hpp"
#include "core/audio/xa_decoder.hpp"
#include "core/audio/xa_resample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace marvex::test {
namespace {

using author::PcmAudio;
using author::XaChannels;
using author::XaFormat;
using author::XaRate;

constexpr double kPi = 3.14159265358979323846;

PcmAudio tone(int rate, int channels, double seconds, double hz_left, double hz_right, double amplitude)
{
    PcmAudio pcm{rate, channels, {}};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        pcm.samples.push_back(static_cast<std::int16_t>(amplitude * std::sin(2 * kPi * hz_left * t)));
        if (channels == 2) {
            pcm.samples.push_back(static_cast<std::int16_t>(amplitude * std::sin(2 * kPi * hz_right * t)));
        }
    }
    return pcm;
}

// Decodes sectors with the player's decoder, at the sectors' own rate, interleaved like the source.
std::vector<std::int16_t> player_decode(const std::vector<author::XaPayload>& sectors, XaFormat format)
{
    AdpcmHistory history;
    std::vector<std::int16_t> out;
    const bool stereo = format.channels == XaChannels::Stereo;
    for (const auto& sector : sectors) {
        XaWorkBuffers work;
        const std::size_t n = decode_xa_adpcm(sector, stereo, history, work);
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(work.left[i]);
            if (stereo) {
                out.push_back(work.right[i]);
            }
        }
    }
    return out;
}

struct SoundCase {
    const char* name;
    PcmAudio source;
    XaFormat format;
    double min_snr;
};

std::vector<SoundCase> sound_cases()
{
    PcmAudio noise{37800, 1, {}};
    std::mt19937 rng(3);
    std::normal_distribution<double> gauss(0.0, 3000.0);
    for (int i = 0; i < 37800; ++i) {
        noise.samples.push_back(static_cast<std::int16_t>(gauss(rng)));
    }
    return {
        {"sine_mono", tone(37800, 1, 1.0, 440, 0, 12000), {XaChannels::Mono, XaRate::Hz37800}, 45.0},
        {"loud_sine", tone(37800, 1, 1.0, 3000, 0, 32000), {XaChannels::Mono, XaRate::Hz37800}, 30.0},
        {"stereo", tone(37800, 2, 1.0, 330, 550, 10000), {XaChannels::Stereo, XaRate::Hz37800}, 45.0},
        {"half_rate_stereo", tone(18900, 2, 1.0, 220, 660, 10000), {XaChannels::Stereo, XaRate::Hz18900}, 45.0},
        {"music", author::demo_tune(author::DemoTune::Intro), {XaChannels::Mono, XaRate::Hz37800}, 35.0},
        {"white_noise", noise, {XaChannels::Mono, XaRate::Hz37800}, 15.0},
    };
}

// The player decodes what the encoder wrote to the sound the encoder aimed at, above an SNR floor,
// and the author library's decode_xa_payload (what the tool measures with) gives every sample alike.
TEST(XaEncoder, PlayerDecodesAboveAnSnrFloorAndAgreesWithTheEncodersModel)
{
    for (const SoundCase& c : sound_cases()) {
        SCOPED_TRACE(c.name);
        const auto sectors = author::encode_xa(c.source, c.format);
        ASSERT_EQ(sectors.size(),
                  (c.source.frames() + author::frames_per_sector(c.format) - 1) / author::frames_per_sector(c.format));
        const std::vector<std::int16_t> decoded = player_decode(sectors, c.format);
        author::XaHistory model_history{};
        std::vector<std::int16_t> modelled;
        for (const auto& sector : sectors) {
            const auto part = author::decode_xa_payload(sector, c.format, model_history);
            modelled.insert(modelled.end(), part.begin(), part.end());
        }
        EXPECT_EQ(decoded, modelled);
        EXPECT_GE(author::snr_db(c.source.samples, decoded), c.min_snr);
    }
}

// The first sector of a stream decodes the same whatever history a player brings to it, so a
// jump into the middle of a disc does not garble the sound it lands on.
TEST(XaEncoder, FirstSectorDoesNotDependOnTheDecodersHistory)
{
    const auto sectors = author::encode_xa(tone(37800, 2, 0.2, 300, 500, 9000), {XaChannels::Stereo, XaRate::Hz37800});
    ASSERT_FALSE(sectors.empty());
    AdpcmHistory fresh;
    AdpcmHistory stale;
    stale.channels[0] = {12345, -20000};
    stale.channels[1] = {-32768, 32767};
    XaWorkBuffers a;
    XaWorkBuffers b;
    decode_xa_adpcm(sectors[0], true, fresh, a);
    decode_xa_adpcm(sectors[0], true, stale, b);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(XaEncoder, SectorLayoutFollowsTheFormat)
{
    struct Case {
        XaFormat format;
        std::uint8_t coding;
        std::size_t frames;
        int spacing;
    };
    const Case cases[] = {
        {{XaChannels::Mono, XaRate::Hz37800}, 0x00, 4032, 8},
        {{XaChannels::Stereo, XaRate::Hz37800}, 0x01, 2016, 4},
        {{XaChannels::Mono, XaRate::Hz18900}, 0x04, 4032, 16},
        {{XaChannels::Stereo, XaRate::Hz18900}, 0x05, 2016, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(author::coding_byte(c.format), c.coding);
        EXPECT_EQ(author::frames_per_sector(c.format), c.frames);
        EXPECT_EQ(author::sector_spacing(c.format), c.spacing);
    }
    // Parameter bytes: unit u at u + (u AND 4), copied into the four bytes after.
    const auto sectors = author::encode_xa(tone(37800, 1, 0.1, 440, 0, 8000), {XaChannels::Mono, XaRate::Hz37800});
    for (std::size_t g = 0; g < kXaGroups; ++g) {
        const std::uint8_t* group = sectors[0].data() + g * kXaGroupBytes;
        for (int u = 0; u < 8; ++u) {
            EXPECT_EQ(group[u + (u & 4)], group[u + (u & 4) + 4]);
        }
    }
}

// A short source is padded with silence to whole sectors; an empty one gives no sector.
TEST(XaEncoder, ResamplesAndPadsTheSource)
{
    EXPECT_TRUE(author::encode_xa(PcmAudio{44100, 1, {}}, {}).empty());
    const PcmAudio cd_rate = tone(44100, 2, 0.5, 440, 440, 10000);
    const auto sectors = author::encode_xa(cd_rate, {XaChannels::Mono, XaRate::Hz37800});
    EXPECT_EQ(sectors.size(), 5u); // 18,900 frames at 37,800 Hz in sectors of 4,032
    const auto decoded = player_decode(sectors, {XaChannels::Mono, XaRate::Hz37800});
    const PcmAudio expected = author::resample(author::convert_channels(cd_rate, 1), 37800);
    EXPECT_GE(author::snr_db(expected.samples, decoded), 40.0);
    for (std::size_t i = expected.samples.size(); i < decoded.size(); ++i) {
        ASSERT_EQ(decoded[i], 0) << i;
    }
}

} // namespace
} // namespace marvex::test
