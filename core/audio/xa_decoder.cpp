#include "core/audio/xa_decoder.hpp"

#include "core/audio/xa_resample.hpp"

#include <algorithm>

namespace marvex {
namespace {

// One unit's decoding: the filter and shift of its parameter byte, and its channel's history.
struct UnitDecoder {
    UnitDecoder(const std::uint8_t* group, std::size_t unit, const ChannelHistory& start)
        : filter(kXaFilters[xa_filter_index(group[xa_parameter_offset(unit)])]),
          shift(xa_shift(group[xa_parameter_offset(unit)])), history(start)
    {
    }

    // The next sample from a 4-bit field (0 to 15, two's complement): predict from the history, add
    // the scaled nibble, clamp, move the history on.
    std::int32_t next(std::uint8_t field)
    {
        const std::int32_t nibble = field >= 8 ? std::int32_t{field} - 16 : std::int32_t{field};
        const std::int32_t sample = xa_sample(nibble, shift, xa_prediction(history, filter));
        history.s2 = history.s1;
        history.s1 = sample;
        return sample;
    }

    const XaFilter& filter;
    int shift;
    ChannelHistory history;
};

// Decodes the 28 samples of one sound unit into dest[0..27], its channel's history carried on.
void decode_unit(const std::uint8_t* group, std::size_t unit, ChannelHistory& history, std::int16_t* dest)
{
    UnitDecoder decoder(group, unit, history);
    for (std::size_t j = 0; j < kXaSamplesPerUnit; ++j) {
        const std::uint8_t byte = group[xa_sample_byte(unit, j)];
        dest[j] = static_cast<std::int16_t>(decoder.next(unit % 2 == 0 ? byte & 0x0F : byte >> 4));
    }
    history = decoder.history;
}

// Decodes a stereo group's units u (left, even) and u + 1 (right, odd) together, with the two
// channels' sample-to-sample chains interleaved so that the processor works on both at once. Both
// units' sample j lie in one byte (left low nibble, right high).
void decode_unit_pair(const std::uint8_t* group, std::size_t unit, ChannelHistory& left_history,
                      ChannelHistory& right_history, std::int16_t* left_dest, std::int16_t* right_dest)
{
    UnitDecoder left(group, unit, left_history);
    UnitDecoder right(group, unit + 1, right_history);
    for (std::size_t j = 0; j < kXaSamplesPerUnit; ++j) {
        const std::uint8_t byte = group[xa_sample_byte(unit, j)];
        left_dest[j] = static_cast<std::int16_t>(left.next(byte & 0x0F));
        right_dest[j] = static_cast<std::int16_t>(right.next(byte >> 4));
    }
    left_history = left.history;
    right_history = right.history;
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
