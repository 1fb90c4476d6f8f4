#pragma once
// The header of every raw 2,352-byte CD-ROM sector (ECMA-130), after the sync pattern (xa::kSync):
// the sector's address as BCD minute, second and sector, then the mode byte (xa::kModeByte); and the
// fields of a Mode 1 sector. The Mode 2 (CD-ROM XA) layout is xa_sector.hpp's; the EDC and parity
// fields are sector_ecc.hpp's.
#include "core/common/interactive_command.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace marvex::cd {

inline constexpr std::size_t kHeaderByte = 12; // minute, second, sector (BCD), then the mode (xa::kModeByte)
inline constexpr std::uint8_t kMode1 = 1;
inline constexpr std::uint8_t kMode2 = 2;
// Mode 1: 2,048 user-data bytes from 16, the EDC at 2,064, then 8 zero bytes before the parity.
inline constexpr std::size_t kMode1ZeroByte = 2068;
inline constexpr std::size_t kMode1ZeroBytes = 8;

// A sector's address as its header gives it: `lba` + 150 (the first track's data starts two seconds
// in), as minute, second (75 sectors each) and the sector within the second.
struct SectorAddress {
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::uint32_t sector = 0;
};

constexpr SectorAddress sector_address(std::uint32_t lba)
{
    // lba < 2^32 - 150 for any image that fits a 32-bit sector count of 2,352-byte sectors in memory.
    const std::uint32_t address = lba + kLeadInSectors;
    return SectorAddress{address / kSectorsPerMinute, address / kSectorsPerSecond % 60, address % kSectorsPerSecond};
}

constexpr std::uint8_t bcd(std::uint32_t value)
{
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

// The three address bytes of the header of the sector at `lba` (up to 99:59:74, the most BCD holds).
constexpr std::array<std::uint8_t, 3> header_address(std::uint32_t lba)
{
    const SectorAddress address = sector_address(lba);
    return {bcd(address.minute), bcd(address.second), bcd(address.sector)};
}

} // namespace marvex::cd
