/*
 * Writes XA ADPCM parameters and 4-bit samples into a zeroed payload; each setter returns the
 * object so that calls chain, and the caller keeps the indices in range.
 */
#include "tests/support/disc_audio.hpp"

namespace marvex::test {

XaPayload& XaPayload::param(std::size_t group, std::size_t unit, std::uint8_t filter, std::uint8_t range)
{
    // Units 0-3 use group bytes 0-3, units 4-7 bytes 8-11.
    m_bytes[128 * group + unit + (unit & 4)] = static_cast<std::uint8_t>(((filter & 3) << 4) | (range & 15));
    return *this;
}

XaPayload& XaPayload::all_params(std::uint8_t filter, std::uint8_t range)
{
    for (std::size_t g = 0; g < 18; ++g) {
        for (std::size_t u = 0; u < 8; ++u) {
            param(g, u, filter, range);
        }
    }
    return *this;
}

XaPayload& XaPayload::nibble(std::size_t group, std::size_t unit, std::size_t j, int value)
{
    // Two units share a byte, the even one in its low half: sample 2 of unit 5 in group 1 is the
    // high half of byte 128 + 16 + 8 + 2 = 154.
    std::uint8_t& byte = m_bytes[128 * group + 16 + 4 * j + unit / 2];
    const auto bits = static_cast<std::uint8_t>(value & 0x0F);
    if (unit % 2 == 0) {
        byte = static_cast<std::uint8_t>((byte & 0xF0) | bits);
    } else {
        byte = static_cast<std::uint8_t>((byte & 0x0F) | (bits << 4));
    }
    return *this;
}

} // namespace marvex::test
