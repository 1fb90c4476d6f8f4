#pragma once
// The CRC-16 that CHD keeps for its map and for each compressed hunk: CCITT's polynomial 0x1021, most
// significant bit first, initial value 0xFFFF, no final inversion (the CRC of "123456789" is 0x29B1).
#include <array>
#include <cstdint>
#include <span>

namespace marvex::chd {

namespace detail {
constexpr std::array<std::uint16_t, 256> make_crc16_table()
{
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t remainder = byte << 8;
        for (int bit = 0; bit < 8; ++bit) {
            remainder = (remainder << 1) ^ ((remainder & 0x8000) != 0 ? 0x1021u : 0u);
        }
        table[byte] = static_cast<std::uint16_t>(remainder);
    }
    return table;
}
inline constexpr auto kCrc16Table = make_crc16_table();
} // namespace detail

constexpr std::uint16_t crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0xFFFF)
{
    for (const std::uint8_t byte : bytes) {
        crc = static_cast<std::uint16_t>((crc << 8) ^ detail::kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
    }
    return crc;
}

} // namespace marvex::chd
