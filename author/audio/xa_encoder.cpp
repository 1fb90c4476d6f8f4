/*
 * Encodes PCM into XA ADPCM sectors by trial. encode_xa converts the sound and cuts it into
 * sectors, encode_xa_sector splits each into sound units, and choose_unit picks the filter and
 * shift for a unit by running try_unit over the likely candidates. The channel history ties it all
 * together: each unit starts from the decoded samples the previous one left, so units and sectors
 * must be encoded in playing order.
 */
#include "author/audio/xa_encoder.hpp"

#include "core/audio/xa_decoder.hpp"
#include "core/audio/xa_resample.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace marvex::author {
namespace {

constexpr int kUnitsPerGroup = static_cast<int>(kXaUnitsPerGroup);
constexpr int kSamplesPerUnit = static_cast<int>(kXaSamplesPerUnit);
constexpr int kMaxShift = kXaMaxShift;
constexpr int kFilterCount = static_cast<int>(kXaFilters.size());

std::int32_t prediction_of(const XaChannelHistory& h, int filter)
{
    return xa_prediction(h, kXaFilters[static_cast<std::size_t>(filter)]);
}

// One candidate encoding of a unit. The error starts at the maximum, so a candidate that was
// abandoned half way can never beat a finished one.
struct UnitChoice {
    int filter = 0;
    int shift = 0;
    std::int64_t error = std::numeric_limits<std::int64_t>::max();
    std::array<int, kSamplesPerUnit> nibbles{};
    XaChannelHistory history_after{};
};

// Runs one candidate (filter, shift) over the unit from `start` with the decoder's arithmetic.
UnitChoice try_unit(const std::array<std::int32_t, kSamplesPerUnit>& target, XaChannelHistory start, int filter,
                    int shift, std::int64_t give_up_above)
{
    UnitChoice c;
    c.filter = filter;
    c.shift = shift;
    std::int64_t error = 0;
    XaChannelHistory h = start;
    for (int j = 0; j < kSamplesPerUnit; ++j) {
        const std::int32_t prediction = prediction_of(h, filter);
        const std::int32_t residual = target[j] - prediction;
        // The magnitude is rounded and the sign put back, so both signs behave alike and ties move
        // away from zero. With shift 4, half is 8: a residual of 25 gives 33 >> 4 = 2, and -25
        // gives -2.
        const std::int32_t half = shift > 0 ? (1 << (shift - 1)) : 0;
        // Round the residual to the nearest multiple of 2^shift (toward the nearer one on ties).
        const std::int32_t rounded = residual >= 0 ? (residual + half) >> shift : -((-residual + half) >> shift);
        // A residual too large for four signed bits is cut here, and the loss shows up in the
        // squared error.
        const int nibble = std::clamp(rounded, -8, 7);
        const std::int32_t sample = xa_sample(nibble, shift, prediction);
        const std::int64_t diff = std::int64_t{sample} - target[j];
        error += diff * diff;
        // The error only grows, so a candidate that has reached the limit cannot win any more.
        // Equality also stops it, which leaves a tie with the earlier candidate.
        if (error >= give_up_above) {
            return c; // error stays at the maximum: worse than the best so far
        }
        c.nibbles[j] = nibble;
        h.s2 = h.s1;
        // The decoded sample, not the target, feeds the next prediction, because that is all a
        // decoder has; using the target would let the two drift apart.
        h.s1 = sample;
    }
    c.error = error;
    c.history_after = h;
    return c;
}

// The smallest shift at which the filter's residuals, predicted from the source itself, fit the
// nibble range: the neighbourhood where the best shift lies.
int estimated_shift(const std::array<std::int32_t, kSamplesPerUnit>& target, XaChannelHistory start, int filter)
{
    XaChannelHistory h = start;
    std::int32_t peak = 0;
    for (std::int32_t sample : target) {
        peak = std::max(peak, std::abs(sample - prediction_of(h, filter)));
        h.s2 = h.s1;
        h.s1 = sample;
    }
    int shift = 0;
    // A peak of 100 exceeds 7 * 8 = 56 but not 7 * 16 = 112, so the result is 4. A peak too large
    // for every shift ends at kMaxShift.
    while (shift < kMaxShift && peak > 7 * (1 << shift)) {
        ++shift;
    }
    return shift;
}

// Tries each filter at the shifts around its estimate (one below to two above) with the
// decoder's arithmetic from the decoder's history, and keeps the least squared error.
UnitChoice choose_unit(const std::array<std::int32_t, kSamplesPerUnit>& target, XaChannelHistory start,
                       bool filter_zero_only)
{
    UnitChoice best;
    const int filters = filter_zero_only ? 1 : kFilterCount;
    for (int filter = 0; filter < filters; ++filter) {
        const int estimate = estimated_shift(target, start, filter);
        // An estimate of 4 tries 6, 5, 4 and 3; the bounds keep the shift between 0 and kMaxShift.
        // Going downward means that the larger shift wins a tie.
        for (int shift = std::min(estimate + 2, kMaxShift); shift >= std::max(estimate - 1, 0); --shift) {
            // Passing the best error so far lets try_unit give up early on poor candidates.
            UnitChoice c = try_unit(target, start, filter, shift, best.error);
            if (c.error < best.error) {
                best = c;
            }
        }
    }
    return best;
}

} // namespace

int channel_count(XaFormat format)
{
    return format.channels == XaChannels::Stereo ? 2 : 1;
}
int sample_rate(XaFormat format)
{
    return static_cast<int>(format.rate == XaRate::Hz18900 ? kXaHalfRate : kXaFullRate);
}

std::uint8_t coding_byte(XaFormat format)
{
    return static_cast<std::uint8_t>((format.channels == XaChannels::Stereo ? kXaCodingStereo : 0) |
                                     (format.rate == XaRate::Hz18900 ? kXaCodingHalfRate : 0));
}

std::size_t frames_per_sector(XaFormat format)
{
    return kXaGroups * kUnitsPerGroup * kSamplesPerUnit / static_cast<std::size_t>(channel_count(format));
}

// The multiplication comes first because the integer quotient of frames and rate alone would be 0:
// for mono at 37,800 Hz, 75 * 4,032 / 37,800 = 8.
int sector_spacing(XaFormat format)
{
    // 75 sectors per second divided by the sectors per second the sound needs: 8, 4, 16 or 8 (exact).
    return static_cast<int>(75 * frames_per_sector(format) / static_cast<std::size_t>(sample_rate(format)));
}

XaPayload encode_xa_sector(std::span<const std::int16_t> pcm, XaFormat format, XaHistory& history,
                           bool independent_start)
{
    // Must start zeroed, since the sample nibbles below are merged in with OR.
    XaPayload payload{};
    const int channels = channel_count(format);
    // One flag per channel. A false flag limits that channel's next unit to filter 0, and it turns
    // true once that unit is encoded.
    std::array<bool, 2> started{!independent_start, !independent_start};
    for (std::size_t g = 0; g < kXaGroups; ++g) {
        std::uint8_t* group = payload.data() + g * kXaGroupBytes;
        for (int u = 0; u < kUnitsPerGroup; ++u) {
            // In stereo, even units carry the left channel and odd units the right; mono uses
            // history 0 for every unit.
            const int channel = channels == 2 ? (u & 1) : 0;
            const std::size_t first_frame = xa_unit_first_frame(g, static_cast<std::size_t>(u), channels == 2);
            std::array<std::int32_t, kSamplesPerUnit> target{};
            for (int j = 0; j < kSamplesPerUnit; ++j) {
                // Index into the interleaved input: in stereo, frame 28 of the right channel is
                // sample 28 * 2 + 1 = 57.
                const std::size_t at = (first_frame + static_cast<std::size_t>(j)) * channels + channel;
                target[j] = at < pcm.size() ? pcm[at] : 0;
            }
            const UnitChoice c = choose_unit(target, history[channel], !started[channel]);
            started[channel] = true;
            // Stored before the next unit of this channel is chosen, which predicts from it.
            history[channel] = c.history_after;
            const std::uint8_t parameter = xa_parameter(static_cast<std::size_t>(c.filter), c.shift);
            const std::size_t parameter_at = xa_parameter_offset(static_cast<std::size_t>(u));
            group[parameter_at] = parameter;
            group[parameter_at + 4] = parameter; // the copy, four bytes on
            for (int j = 0; j < kSamplesPerUnit; ++j) {
                std::uint8_t& byte = group[xa_sample_byte(static_cast<std::size_t>(u), static_cast<std::size_t>(j))];
                const auto nibble = static_cast<std::uint8_t>(c.nibbles[j] & 0x0F);
                // Two units share each byte, the even one in the low half and the odd one in the
                // high half. The mask above turns -3 into 0xD.
                byte = static_cast<std::uint8_t>((u & 1) ? (byte | (nibble << 4)) : (byte | nibble));
            }
        }
    }
    return payload;
}

std::vector<std::int16_t> decode_xa_payload(std::span<const std::uint8_t> payload, XaFormat format, XaHistory& history)
{
    const int channels = channel_count(format);
    const std::size_t frames = frames_per_sector(format);
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
    AdpcmHistory adpcm{history};
    XaWorkBuffers work;
    // When the decoder yields nothing, the result is a full sector of silence and the caller's
    // history stays as it was.
    if (decode_xa_adpcm(payload, channels == 2, adpcm, work) == 0) {
        return out;
    }
    history = adpcm.channels;
    for (std::size_t i = 0; i < frames; ++i) {
        if (channels == 2) {
            out[2 * i] = work.left[i];
            out[2 * i + 1] = work.right[i];
        } else {
            out[i] = work.left[i];
        }
    }
    return out;
}

std::vector<XaPayload> encode_xa(const PcmAudio& audio, XaFormat format)
{
    const PcmAudio ready = resample(convert_channels(audio, channel_count(format)), sample_rate(format));
    const std::size_t per_sector = frames_per_sector(format) * static_cast<std::size_t>(channel_count(format));
    std::vector<XaPayload> sectors;
    XaHistory history{};
    // 9,000 mono samples at 37,800 Hz make sectors of 4,032, 4,032 and 936 samples, the last one
    // padded by encode_xa_sector. Empty sound gives no sectors.
    for (std::size_t at = 0; at < ready.samples.size(); at += per_sector) {
        const std::size_t count = std::min(per_sector, ready.samples.size() - at);
        // sectors.empty() holds only for the first sector, so that one alone starts independently;
        // the later ones rely on the history carried over.
        sectors.push_back(encode_xa_sector(std::span<const std::int16_t>(ready.samples).subspan(at, count), format,
                                           history, sectors.empty()));
    }
    return sectors;
}

} // namespace marvex::author
