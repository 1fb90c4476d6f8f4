/*
 * Changes the channel count or the sample rate of interleaved 16-bit sound, each as a separate
 * step that returns a new PcmAudio and leaves its input untouched. Neither step reports an error:
 * input that needs no conversion comes back as a copy, and a libsoxr failure shows only as a
 * result without samples.
 */
#include "author/audio/pcm.hpp"

#include <cmath>

#include <soxr.h>

namespace marvex::author {

PcmAudio convert_channels(const PcmAudio& in, int channels)
{
    if (in.channels == channels || (channels != 1 && channels != 2)) {
        return in;
    }
    PcmAudio out{in.rate, channels, {}};
    // A source with zero channels counts as zero frames, so the division by `in.channels` below is
    // not reached.
    const std::size_t frames = in.frames();
    out.samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        if (channels == 1) {
            std::int32_t sum = 0;
            for (int c = 0; c < in.channels; ++c) {
                sum += in.samples[f * in.channels + c];
            }
            // Integer division drops the fraction towards zero: 5 and -8 sum to -3 and give -1.
            out.samples.push_back(static_cast<std::int16_t>(sum / in.channels));
        } else {
            out.samples.push_back(in.samples[f * in.channels]);
            // From a source wider than stereo, the first two channels are taken and the rest
            // dropped.
            out.samples.push_back(in.samples[f * in.channels + (in.channels > 1 ? 1 : 0)]);
        }
    }
    return out;
}

PcmAudio resample(const PcmAudio& in, int rate)
{
    if (in.rate == rate || in.rate <= 0 || rate <= 0 || in.frames() == 0) {
        PcmAudio same = in;
        same.rate = rate;
        return same;
    }
    const std::size_t in_frames = in.frames();
    // 1,000 frames going from 44,100 to 37,800 Hz make 857.14, so 857.
    const auto out_frames =
        static_cast<std::size_t>(std::llround(static_cast<double>(in_frames) * rate / static_cast<double>(in.rate)));
    PcmAudio out{rate, in.channels, std::vector<std::int16_t>(out_frames * static_cast<std::size_t>(in.channels))};
    // Integer samples in and out without dither, so the same input always gives the same bytes.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::size_t done = 0;
    const soxr_error_t error =
        soxr_oneshot(in.rate, rate, static_cast<unsigned>(in.channels), in.samples.data(), in_frames, nullptr,
                     out.samples.data(), out_frames, &done, &io, &quality, nullptr);
    // `done` counts frames, not samples, and may be less than the room allotted.
    out.samples.resize(error == nullptr ? done * static_cast<std::size_t>(in.channels) : 0);
    return out;
}

} // namespace marvex::author
