#include "author/audio/wav_samples.hpp"

#include "core/common/byte_order.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace marvex::author {
namespace {

// The speaker of each channel mask bit: which side it goes to in a stereo mix.
enum class Side : std::uint8_t { Left, Right, Both, None };
constexpr std::array<Side, 18> kSpeakerSides{
    Side::Left,  // front left
    Side::Right, // front right
    Side::Both,  // front centre
    Side::None,  // low frequency
    Side::Left,  // back left
    Side::Right, // back right
    Side::Left,  // front left of centre
    Side::Right, // front right of centre
    Side::Both,  // back centre
    Side::Left,  // side left
    Side::Right, // side right
    Side::Both,  // top centre
    Side::Left,  // top front left
    Side::Both,  // top front centre
    Side::Right, // top front right
    Side::Left,  // top back left
    Side::Both,  // top back centre
    Side::Right, // top back right
};

// Without a mask (or with one that names fewer speakers), channels take the positions in mask-bit
// order, as the extensible format's own ordering rule does.
std::vector<Side> channel_sides(const WavFormat& format)
{
    std::vector<Side> sides;
    for (std::size_t bit = 0; bit < kSpeakerSides.size(); ++bit) {
        if (format.channel_mask & (1u << bit)) {
            sides.push_back(kSpeakerSides[bit]);
        }
    }
    const std::size_t named = sides.size();
    for (std::size_t c = named; c < static_cast<std::size_t>(format.channels); ++c) {
        sides.push_back(c - named < kSpeakerSides.size() && named == 0 ? kSpeakerSides[c] : Side::Both);
    }
    sides.resize(static_cast<std::size_t>(format.channels));
    return sides;
}

// One sample as a value in -1..1 (integer PCM divided by its full scale, so 16 bits stay exact).
double sample_value(const std::uint8_t* at, const WavFormat& format)
{
    if (format.kind == SampleKind::Float) {
        const double v = format.bits == 32 ? static_cast<double>(std::bit_cast<float>(load_le32(at)))
                                           : std::bit_cast<double>(load_le(at, 8));
        return std::isnan(v) ? 0.0 : std::clamp(v, -1.0, 1.0);
    }
    if (format.bits == 8) {
        return (at[0] - 128) / 128.0;
    }
    const int shift = 64 - format.bits; // sign-extend the little-endian value
    const auto value =
        static_cast<std::int64_t>(load_le(at, static_cast<std::size_t>(format.bits / 8)) << shift) >> shift;
    return static_cast<double>(value) / static_cast<double>(std::int64_t{1} << (format.bits - 1));
}

std::int16_t to_pcm16(double value)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0), -32768L, 32767L));
}

} // namespace

PcmAudio wav_samples(std::span<const std::uint8_t> data, const WavFormat& format)
{
    const std::size_t frames = data.size() / format.block_bytes;
    const auto bytes = static_cast<std::size_t>(format.bits / 8);
    const int out_channels = std::min(format.channels, 2);
    PcmAudio audio{format.rate, out_channels, {}};
    audio.samples.reserve(frames * static_cast<std::size_t>(out_channels));
    const std::vector<Side> sides = channel_sides(format);
    constexpr double kCentre = 0.70710678118654752; // -3 dB
    double left_gain = 0.0;
    double right_gain = 0.0;
    for (const Side side : sides) {
        left_gain += side == Side::Left ? 1.0 : (side == Side::Both ? kCentre : 0.0);
        right_gain += side == Side::Right ? 1.0 : (side == Side::Both ? kCentre : 0.0);
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* frame = data.data() + f * format.block_bytes;
        if (format.channels <= 2) {
            for (int c = 0; c < format.channels; ++c) {
                audio.samples.push_back(to_pcm16(sample_value(frame + static_cast<std::size_t>(c) * bytes, format)));
            }
            continue;
        }
        double left = 0.0;
        double right = 0.0;
        for (std::size_t c = 0; c < sides.size(); ++c) {
            const double v = sample_value(frame + c * bytes, format);
            left += sides[c] == Side::Left ? v : (sides[c] == Side::Both ? kCentre * v : 0.0);
            right += sides[c] == Side::Right ? v : (sides[c] == Side::Both ? kCentre * v : 0.0);
        }
        audio.samples.push_back(to_pcm16(left_gain > 0.0 ? left / left_gain : 0.0));
        audio.samples.push_back(to_pcm16(right_gain > 0.0 ? right / right_gain : 0.0));
    }
    return audio;
}

} // namespace marvex::author
