#pragma once
// The XA ADPCM sound format: how a sector's sound is laid out in groups and units, what the
// coding byte says, and the decoder's arithmetic for one sample. The player's decoder and the
// disc author's encoder both work from these.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace marvex {

// Coding byte of the subheader: bit 0 stereo, bit 2 half rate (4-bit samples either way).
inline constexpr std::uint8_t kXaCodingStereo = 0x01;
inline constexpr std::uint8_t kXaCodingHalfRate = 0x04;
inline constexpr std::uint32_t kXaFullRate = 37800;
inline constexpr std::uint32_t kXaHalfRate = 18900;

// A sector's sound is 18 groups of 128 bytes. Each group holds 8 sound units of 28 samples:
// 16 parameter bytes, then 28 rows of 4 bytes, row j holding sample j of every unit, two units
// per byte (the even unit in the low nibble, the odd one in the high nibble).
inline constexpr std::size_t kXaGroups = 18;
inline constexpr std::size_t kXaGroupBytes = 128;
inline constexpr std::size_t kXaSoundBytes = kXaGroups * kXaGroupBytes; // 2,304
inline constexpr std::size_t kXaUnitsPerGroup = 8;
inline constexpr std::size_t kXaSamplesPerUnit = 28;
inline constexpr std::size_t kXaSampleRowsOffset = 16;

// Where unit u's parameter byte lies in its group. The 16 parameter bytes are four blocks of
// four: units 0-3 in bytes 0-3, the same again in bytes 4-7, units 4-7 in bytes 8-11 and again
// in bytes 12-15. Adding bit 2 of u (u AND 4) skips the copy block for units 4 to 7: 0-3 stay at
// 0-3, 4-7 go to 8-11. The copy is at this offset + 4.
constexpr std::size_t xa_parameter_offset(std::size_t unit)
{
    return unit + (unit & 4);
}

// The byte that holds sample j of unit u (nibble u AND 1 of it).
constexpr std::size_t xa_sample_byte(std::size_t unit, std::size_t j)
{
    return kXaSampleRowsOffset + 4 * j + unit / 2;
}

// The first sample frame of unit u of group g within the sector's decoded sound, per channel. In
// stereo the even units are the left channel and the odd ones the right, so one group gives each
// channel 4 units x 28 = 112 samples and unit u is the (u / 2)-th of its channel. In mono all 8
// units follow each other: 8 x 28 = 224 samples per group.
constexpr std::size_t xa_unit_first_frame(std::size_t group, std::size_t unit, bool stereo)
{
    return stereo ? 4 * kXaSamplesPerUnit * group + kXaSamplesPerUnit * (unit / 2)
                  : kXaUnitsPerGroup * kXaSamplesPerUnit * group + kXaSamplesPerUnit * unit;
}

// The four standard CD-ROM XA prediction filters, in units of 1/64.
struct XaFilter {
    std::int32_t k0;
    std::int32_t k1;
};
inline constexpr std::array<XaFilter, 4> kXaFilters{{
    {0, 0},
    {60, 0},
    {115, -52},
    {98, -55},
}};

// Parameter byte: bits 0-3 range, bits 4-5 filter index. Ranges 13 to 15 add the nibble unscaled.
inline constexpr int kXaMaxShift = 12;
constexpr int xa_shift(std::uint8_t parameter)
{
    const int range = parameter & 0x0F;
    return range <= kXaMaxShift ? kXaMaxShift - range : 0;
}
constexpr std::size_t xa_filter_index(std::uint8_t parameter)
{
    return (parameter >> 4) & 0x03;
}
constexpr std::uint8_t xa_parameter(std::size_t filter, int shift)
{
    return static_cast<std::uint8_t>((filter << 4) | static_cast<std::size_t>(kXaMaxShift - shift));
}

// The two most recent decoded samples of one channel.
struct ChannelHistory {
    std::int32_t s1 = 0; // the last sample
    std::int32_t s2 = 0; // the one before
};

// The prediction (s1 x K0 + s2 x K1 + 32) / 64. |s1|, |s2| <= 32768 and |K| <= 115, so the sum
// stays far inside 32 bits. Division truncates toward zero, as the hardware filter does.
inline std::int32_t xa_prediction(const ChannelHistory& history, const XaFilter& filter)
{
    return (history.s1 * filter.k0 + history.s2 * filter.k1 + 32) / 64;
}

// One decoded sample from a signed nibble: nibble x 2^shift plus the prediction, clamped to 16 bits.
inline std::int32_t xa_sample(std::int32_t nibble, int shift, std::int32_t prediction)
{
    return std::clamp<std::int32_t>(nibble * (std::int32_t{1} << shift) + prediction, -32768, 32767);
}

} // namespace marvex
