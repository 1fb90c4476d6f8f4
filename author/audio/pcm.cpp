/*
 * Converts interleaved 16-bit sound between channel counts and sample rates. Both functions leave
 * their input alone and return a new PcmAudio, so they can be chained in either order.
 */
#include "author/audio/pcm.hpp"

#include <algorithm>
#include <cmath>

namespace marvex::author {

PcmAudio convert_channels(const PcmAudio& in, int channels)
{
    if (in.channels == channels || (channels != 1 && channels != 2)) {
        return in;
    }
    PcmAudio out{in.rate, channels, {}};
    const std::size_t frames = in.frames();
    out.samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        if (channels == 1) {
            std::int32_t sum = 0;
            for (int c = 0; c < in.channels; ++c) {
                sum += in.samples[f * in.channels + c];
            }
            // The 32-bit sum cannot overflow for mono or stereo input, and the division truncates
            // toward zero: -3 and 0 give -1.
            out.samples.push_back(static_cast<std::int16_t>(sum / in.channels));
        } else {
            out.samples.push_back(in.samples[f * in.channels]);
            // Mono input repeats its only sample; input with more than two channels keeps just the
            // first two.
            out.samples.push_back(in.samples[f * in.channels + (in.channels > 1 ? 1 : 0)]);
        }
    }
    return out;
}

PcmAudio resample(const PcmAudio& in, int rate)
{
    // With nothing to interpolate, or a rate that is not positive, the samples are copied as they
    // are and only the rate label changes.
    if (in.rate == rate || in.rate <= 0 || rate <= 0 || in.frames() == 0) {
        PcmAudio same = in;
        same.rate = rate;
        return same;
    }
    const std::size_t in_frames = in.frames();
    const auto out_frames = static_cast<std::size_t>(static_cast<double>(in_frames) * rate / in.rate);
    PcmAudio out{rate, in.channels, std::vector<std::int16_t>(out_frames * static_cast<std::size_t>(in.channels))};
    for (std::size_t i = 0; i < out_frames; ++i) {
        // Position of output frame i in source frames. From 18,900 to 37,800 Hz, frame 3 lands at
        // 1.5, halfway between source frames 1 and 2.
        const double p = static_cast<double>(i) * in.rate / rate;
        const auto k = static_cast<std::size_t>(p);
        const double t = p - static_cast<double>(k);
        // The last source frame has no right neighbour, so it is paired with itself.
        const std::size_t k1 = std::min(k + 1, in_frames - 1);
        for (int c = 0; c < in.channels; ++c) {
            const double a = in.samples[k * in.channels + c];
            const double b = in.samples[k1 * in.channels + c];
            const double v = std::lround(a + (b - a) * t);
            out.samples[i * in.channels + c] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return out;
}

} // namespace marvex::author
