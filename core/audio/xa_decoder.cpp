#include "core/audio/xa_decoder.hpp"

#include "core/audio/xa_resample.hpp"

#include <algorithm>
#include <array>

namespace marvex {
namespace {

constexpr std::size_t kGroupBytes = 128;
constexpr std::size_t kGroups = 18;
constexpr std::size_t kUnitsPerGroup = 8;
constexpr std::size_t kSamplesPerUnit = 28;
constexpr std::size_t kSampleRowsOffset = 16; // 28 rows of 4 bytes follow the 16 parameter bytes

struct FilterCoefficients {
    std::int32_t k0;
    std::int32_t k1;
};

// The four standard CD-ROM XA prediction filters, in units of 1/64.
constexpr std::array<FilterCoefficients, 4> kFilters{{
    {0, 0},
    {60, 0},
    {115, -52},
    {98, -55},
}};

struct UnitParameters {
    FilterCoefficients filter;
    int shift;
};

// Parameter byte: bits 0-3 range, bits 4-5 filter index. Ranges 13 to 15 add the nibble unscaled.
UnitParameters unit_parameters(std::uint8_t parameter)
{
    const int range = parameter & 0x0F;
    const std::size_t filter = (parameter >> 4) & 0x03;
    return {kFilters[filter], range <= 12 ? 12 - range : 0};
}

// The signed 4-bit sample j of unit u within one 128-byte sound group.
std::int32_t unit_nibble(const std::uint8_t* group, std::size_t unit, std::size_t j)
{
    const std::uint8_t byte = group[kSampleRowsOffset + 4 * j + unit / 2];
    const std::uint8_t nibble = (unit % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    return nibble >= 8 ? static_cast<std::int32_t>(nibble) - 16 : static_cast<std::int32_t>(nibble);
}

// Decodes the 28 samples of one sound unit: predict from the channel's history, add the scaled
// nibble, clamp, update the history. `dest` receives samples at dest[0..27].
void decode_unit(const std::uint8_t* group, std::size_t unit, ChannelHistory& history, std::int16_t* dest)
{
    const UnitParameters params = unit_parameters(group[unit + (unit & 4)]);
    std::int32_t s1 = history.s1;
    std::int32_t s2 = history.s2;
    for (std::size_t j = 0; j < kSamplesPerUnit; ++j) {
        // |s1|, |s2| <= 32768 and |K| <= 115, so the sum stays far inside 32 bits. Division
        // truncates toward zero, as the hardware filter does.
        const std::int32_t prediction = (s1 * params.filter.k0 + s2 * params.filter.k1 + 32) / 64;
        const std::int32_t scaled = unit_nibble(group, unit, j) * (std::int32_t{1} << params.shift);
        const std::int32_t sample = std::clamp<std::int32_t>(scaled + prediction, -32768, 32767);
        dest[j] = static_cast<std::int16_t>(sample);
        s2 = s1;
        s1 = sample;
    }
    history.s1 = s1;
    history.s2 = s2;
}

} // namespace

std::size_t decode_xa_adpcm(std::span<const std::uint8_t> payload, bool stereo, AdpcmHistory& history,
                            XaWorkBuffers& work)
{
    if (payload.size() < kXaSoundBytes) {
        return 0;
    }
    work.mono = !stereo;
    for (std::size_t g = 0; g < kGroups; ++g) {
        const std::uint8_t* group = payload.data() + kGroupBytes * g;
        for (std::size_t u = 0; u < kUnitsPerGroup; ++u) {
            if (stereo) {
                const std::size_t channel = u & 1;
                auto& dest = channel == 0 ? work.left : work.right;
                decode_unit(group, u, history.channels[channel], dest.data() + 112 * g + kSamplesPerUnit * (u / 2));
            } else {
                const std::size_t pos = 224 * g + kSamplesPerUnit * u;
                decode_unit(group, u, history.channels[0], work.left.data() + pos);
                std::copy_n(work.left.data() + pos, kSamplesPerUnit, work.right.data() + pos);
            }
        }
    }
    return stereo ? kGroups * 4 * kSamplesPerUnit : kGroups * kUnitsPerGroup * kSamplesPerUnit;
}

void decode_xa_sector(std::span<const std::uint8_t> payload, std::uint8_t coding, AdpcmHistory& history,
                      std::vector<std::int16_t>& out)
{
    if (payload.size() < kXaSoundBytes) {
        return;
    }
    const bool stereo = (coding & 0x01) != 0;
    const std::uint32_t rate = (coding & 0x04) != 0 ? 18900 : 37800;
    XaWorkBuffers work;
    const std::size_t count = decode_xa_adpcm(payload, stereo, history, work);
    resample_to_44100(work, count, rate, out);
}

} // namespace marvex
