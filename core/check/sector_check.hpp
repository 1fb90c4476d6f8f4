#pragma once
// The checks of one raw 2,352-byte data sector (ECMA-130, with the CD-ROM XA forms of Mode 2).
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <span>

namespace marvex::check {

// What can be wrong with a sector, in the order reports list them.
enum class CheckKind : std::uint8_t {
    Sync = 0,      // bytes 0 to 11 are not the sync pattern
    Header = 1,    // the address is not the sector's LBA + 150 in BCD, or the mode byte is not 1 or 2
    Subheader = 2, // Mode 2: the two copies of the subheader differ
    Edc = 3,       // the EDC does not match the bytes it covers
    ParityP = 4,   // the P parity is not what the data gives
    ParityQ = 5,   // the Q parity is not what the data and the right P parity give
    ZeroBytes = 6, // Mode 1: bytes 2,068 to 2,075 are not zero
};
inline constexpr std::size_t kCheckKinds = 7;

// What a sector holds, by its mode byte and (Mode 2) the form bit of its first subheader copy.
enum class SectorKind : std::uint8_t {
    Mode1 = 0,
    Mode2Form1 = 1,
    Mode2Form2 = 2,
    OtherMode = 3, // a mode byte other than 1 or 2: nothing more can be checked
};
inline constexpr std::size_t kSectorKinds = 4;

struct SectorVerdict {
    SectorKind kind = SectorKind::OtherMode;
    bool edc_absent = false;   // a Mode 2 form 2 sector whose EDC field is 0: not computed, not an error
    std::uint8_t failures = 0; // bit (1 << CheckKind) for each check that fails
};

constexpr std::uint8_t failure_bit(CheckKind kind)
{
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
}

// Checks the sector stored at `lba`.
SectorVerdict check_sector(std::span<const std::uint8_t, xa::kSectorBytes> sector, LBA lba);

} // namespace marvex::check
