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
        const std::int32_t sample = xa_sample(unit_nibble(group, unit, j), shift, xa_prediction(h, filter));
        dest[j] = static_cast<std::int16_t>(sample);
        h.s2 = h.s1;
        h.s1 = sample;
    }
    history = h;
}

// Decodes a stereo group's units u (left, even) and u + 1 (right, odd) together: the same arithmetic
// as decode_unit on each, with the two channels' sample-to-sample chains interleaved so that the
// processor works on both at once. Both units' sample j lie in one byte (left low nibble, right high).
void decode_unit_pair(const std::uint8_t* group, std::size_t unit, ChannelHistory& left_history,
                      ChannelHistory& right_history, std::int16_t* left_dest, std::int16_t* right_dest)
{
    const std::uint8_t left_parameter = group[xa_parameter_offset(unit)];
    const std::uint8_t right_parameter = group[xa_parameter_offset(unit + 1)];
    const XaFilter& left_filter = kXaFilters[xa_filter_index(left_parameter)];
    const XaFilter& right_filter = kXaFilters[xa_filter_index(right_parameter)];
    const int left_shift = xa_shift(left_parameter);
    const int right_shift = xa_shift(right_parameter);
    ChannelHistory left = left_history;
    ChannelHistory right = right_history;
    for (std::size_t j = 0; j < kXaSamplesPerUnit; ++j) {
        const std::uint8_t byte = group[xa_sample_byte(unit, j)];
        const std::int32_t low = byte & 0x0F;
        const std::int32_t high = byte >> 4;
        const std::int32_t l = xa_sample(low >= 8 ? low - 16 : low, left_shift, xa_prediction(left, left_filter));
        const std::int32_t r = xa_sample(high >= 8 ? high - 16 : high, right_shift, xa_prediction(right, right_filter));
        left_dest[j] = static_cast<std::int16_t>(l);
        right_dest[j] = static_cast<std::int16_t>(r);
        left.s2 = left.s1;
        left.s1 = l;
        right.s2 = right.s1;
        right.s1 = r;
    }
    left_history = left;
    right_history = right;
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
        if (stereo) {
            // Even units are the left channel, odd units the right; each pair shares its frames.
            for (std::size_t u = 0; u < kXaUnitsPerGroup; u += 2) {
                const std::size_t pos = xa_unit_first_frame(g, u, stereo);
                decode_unit_pair(group, u, history.channels[0], history.channels[1], work.left.data() + pos,
                                 work.right.data() + pos);
            }
            continue;
        }
        for (std::size_t u = 0; u < kXaUnitsPerGroup; ++u) {
            const std::size_t pos = xa_unit_first_frame(g, u, stereo);
            decode_unit(group, u, history.channels[0], work.left.data() + pos);
            std::copy_n(work.left.data() + pos, kXaSamplesPerUnit, work.right.data() + pos);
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
