// The output resampler: exact at a ratio of 1, continuous across buffers, and as many frames
// out as the ratio asks for.
#include "app/audio/audio_resampler.hpp"

#include "app/audio/audio_output.hpp"
#include "tests/support/test_sound.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace marvex {
namespace {

// Feeds `input` in pieces of the given sizes (frames, repeating) and joins the output.
std::vector<float> resample_in_pieces(AudioResampler& r, const std::vector<std::int16_t>& input,
                                      const std::vector<std::size_t>& pieces, double ratio)
{
    std::vector<float> out;
    std::size_t at = 0;
    for (std::size_t i = 0; at < input.size(); ++i) {
        const std::size_t n = std::min(pieces[i % pieces.size()] * 2, input.size() - at);
        const std::vector<float> part = r.process(std::span(input).subspan(at, n), ratio);
        out.insert(out.end(), part.begin(), part.end());
        at += n;
    }
    return out;
}

TEST(AudioResampler, RatioOneGivesEverySampleConvertedWhateverThePieces)
{
    const std::vector<std::int16_t> input = test::wandering_sound(5000);
    for (const auto& pieces : {std::vector<std::size_t>{5000}, {1470}, {1, 2, 3}, {2352, 7, 4704}}) {
        for (const double volume : {1.0, 0.5}) {
            AudioResampler r(volume);
            const std::vector<float> out = resample_in_pieces(r, input, pieces, 1.0);
            std::vector<float> expected = to_float_samples(input, volume);
            expected.resize(expected.size() - 4); // the two newest frames wait for more input
            EXPECT_EQ(out, expected) << pieces.size() << " " << volume;
        }
    }
}

TEST(AudioResampler, OutputCountFollowsTheRatio)
{
    const std::vector<std::int16_t> input = test::wandering_sound(44100);
    for (const double ratio : {0.995, 0.999, 1.001, 1.005}) {
        AudioResampler r(1.0);
        const std::vector<float> out = resample_in_pieces(r, input, {1470}, ratio);
        const double expected = 44100.0 * ratio;
        EXPECT_NEAR(static_cast<double>(out.size() / 2), expected, 3.0) << ratio;
    }
}

TEST(AudioResampler, StretchedRampStaysOnTheRampAcrossPieces)
{
    // The cubic spline reproduces a straight line exactly, so every output frame of a ramp lies on
    // the ramp at its fractional input position: a lost, repeated or misplaced frame would not.
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 6000; ++i) {
        ramp.push_back(static_cast<std::int16_t>(i * 5 - 15000));
        ramp.push_back(static_cast<std::int16_t>(15000 - i * 5));
    }
    for (const double ratio : {0.995, 1.003}) {
        AudioResampler r(1.0);
        const std::vector<float> out = resample_in_pieces(r, ramp, {1470, 33}, ratio);
        const double step = std::round(4294967296.0 / ratio) / 4294967296.0;
        for (std::size_t k = 0; k < out.size() / 2; ++k) {
            const double position = static_cast<double>(k) * step;
            if (position < 1.0) {
                continue; // before the second frame the spline leans on the first frame twice
            }
            EXPECT_NEAR(out[2 * k], (position * 5 - 15000) / 32767.0, 1e-6) << ratio << " frame " << k;
            EXPECT_NEAR(out[2 * k + 1], (15000 - position * 5) / 32767.0, 1e-6) << ratio << " frame " << k;
        }
        EXPECT_GT(out.size() / 2, 5900u);
    }
}

TEST(AudioResampler, NothingInNothingOut)
{
    AudioResampler r(1.0);
    EXPECT_TRUE(r.process({}, 1.0).empty());
    const std::int16_t odd[] = {100};
    EXPECT_TRUE(r.process(odd, 1.0).empty());
}

} // namespace
} // namespace marvex
