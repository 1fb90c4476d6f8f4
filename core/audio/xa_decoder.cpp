/*
 * Turns the sound bytes of one XA sector into 16-bit PCM. The sector call reads the coding byte,
 * has the ADPCM pass fill one work buffer per channel, and hands both to the resampler, which
 * appends to the caller's vector. Only the caller's history carries over between calls, so the
 * sectors of one stream must be decoded in order with the same history.
 */
#include "core/audio/xa_decoder.hpp"

#include "core/audio/xa_resample.hpp"

#include <algorithm>

namespace marvex {
namespace {

// The signed 4-bit sample j of unit u within one 128-byte sound group.
std::int32_t unit_nibble(const std::uint8_t* group, std::size_t unit, std::size_t j)
{
    const std::uint8_t byte = group[xa_sample_byte(unit, j)];
    const std::uint8_t nibble = (unit % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    // Two's complement in 4 bits: 7 stays 7, 8 becomes -8 and 15 becomes -1.
    return nibble >= 8 ? static_cast<std::int32_t>(nibble) - 16 : static_cast<std::int32_t>(nibble);
}

// Decodes the 28 samples of one sound unit: predict from the channel's history, add the scaled
// nibble, clamp, update the history. `dest` receives samples at dest[0..27].
void decode_unit(const std::uint8_t* group, std::size_t unit, ChannelHistory& history, std::int16_t* dest)
{
    const std::uint8_t parameter = group[xa_parameter_offset(unit)];
    const XaFilter& filter = kXaFilters[xa_filter_index(parameter)];
    const int shift = xa_shift(parameter);
    ChannelHistory h = history;
    for (std::size_t j = 0; j < kXaSamplesPerUnit; ++j) {
        // With parameter 0x12 the filter is (60, 0) and the shift 12 - 2 = 10. Nibble 3 after s1 =
        // 640 gives 3 x 1,024 + (38,400 + 32) / 64 = 3,672.
        const std::int32_t sample = xa_sample(unit_nibble(group, unit, j), shift, xa_prediction(h, filter));
        dest[j] = static_cast<std::int16_t>(sample);
        h.s2 = h.s1;
        // The history takes the clamped sample, which keeps the next prediction within its 32-bit
        // bounds.
        h.s1 = sample;
    }
    history = h;
}

} // namespace

std::size_t decode_xa_adpcm(std::span<const std::uint8_t> payload, bool stereo, AdpcmHistory& history,
                            XaWorkBuffers& work)
{
    if (payload.size() < kXaSoundBytes) {
        return 0;
    }
    work.mono = !stereo;
    for (std::size_t g = 0; g < kXaGroups; ++g) {
        const std::uint8_t* group = payload.data() + kXaGroupBytes * g;
        // Units go in ascending order, since each one predicts from the last two samples of its
        // channel's previous unit.
        for (std::size_t u = 0; u < kXaUnitsPerGroup; ++u) {
            const std::size_t pos = xa_unit_first_frame(g, u, stereo);
            if (stereo) {
                const std::size_t channel = u & 1; // even units left, odd units right
                auto& dest = channel == 0 ? work.left : work.right;
                decode_unit(group, u, history.channels[channel], dest.data() + pos);
            } else {
                decode_unit(group, u, history.channels[0], work.left.data() + pos);
                // The resampler interpolates mono from the left buffer alone but copies the final
                // source sample from both, so the right one must be filled too.
                std::copy_n(work.left.data() + pos, kXaSamplesPerUnit, work.right.data() + pos);
            }
        }
    }
    return xa_unit_first_frame(kXaGroups, 0, stereo); // samples per channel: 2,016 stereo, 4,032 mono
}

void decode_xa_sector(std::span<const std::uint8_t> payload, std::uint8_t coding, AdpcmHistory& history,
                      std::vector<std::int16_t>& out)
{
    if (payload.size() < kXaSoundBytes) {
        return;
    }
    const bool stereo = (coding & kXaCodingStereo) != 0;
    const std::uint32_t rate = (coding & kXaCodingHalfRate) != 0 ? kXaHalfRate : kXaFullRate;
    XaWorkBuffers work;
    const std::size_t count = decode_xa_adpcm(payload, stereo, history, work);
    resample_to_44100(work, count, rate, out);
}

} // namespace marvex
