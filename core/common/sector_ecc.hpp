#pragma once
// The error detection and correction codes of a raw 2,352-byte CD-ROM sector (ECMA-130): the EDC, a
// 32-bit CRC over the sector's data, and the two layers of Reed-Solomon parity over GF(2^8), P and Q,
// that protect bytes 12 to 2,075 (P) and 12 to 2,247 (Q). Mode 1 sectors and Mode 2 form 1 sectors
// carry both; a Mode 2 form 2 sector carries only the EDC, which may be zero.
#include <cstddef>
#include <cstdint>
#include <span>

namespace marvex {

inline constexpr std::size_t kEccFirstByte = 12; // the parity covers the sector from its header on
inline constexpr std::size_t kEccPOffset = 2076; // 172 P parity bytes
inline constexpr std::size_t kEccPBytes = 172;
inline constexpr std::size_t kEccQOffset = 2248; // 104 Q parity bytes, to the end of the sector
inline constexpr std::size_t kEccQBytes = 104;
inline constexpr std::size_t kMode1EdcOffset = 2064; // EDC of bytes 0 to 2,063
inline constexpr std::size_t kForm1EdcOffset = 2072; // EDC of bytes 16 to 2,071
inline constexpr std::size_t kForm2EdcOffset = 2348; // EDC of bytes 16 to 2,347

using RawSectorSpan = std::span<std::uint8_t, 2352>;
using ConstRawSectorSpan = std::span<const std::uint8_t, 2352>;

// Which header the parity covers: Mode 1 covers the four header bytes (12 to 15) as they are, Mode 2
// form 1 counts them as zero (so that a sector's parity does not depend on its address).
enum class SectorEccMode : std::uint8_t {
    Mode1 = 0,
    Mode2 = 1,
};

// The EDC of `bytes`: the CRC with polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, least
// significant bit first (0xD8018001 reflected), initial value 0 and no final inversion. It is stored
// little-endian after the bytes it covers. The EDC of the ASCII text "123456789" is 0x6EC2EDC4.
std::uint32_t sector_edc(std::span<const std::uint8_t> bytes);

// Writes the P parity of `sector` (its bytes 12 to 2,075 final) at bytes 2,076 to 2,247.
void compute_ecc_p(RawSectorSpan sector, SectorEccMode mode);
// Writes the Q parity of `sector` (its bytes 12 to 2,247, the P parity among them, final) at bytes
// 2,248 to 2,351.
void compute_ecc_q(RawSectorSpan sector, SectorEccMode mode);
// P, then Q.
void write_sector_ecc(RawSectorSpan sector, SectorEccMode mode);
// Whether the P and Q parity stored in `sector` are the ones `write_sector_ecc` would write.
bool sector_ecc_matches(ConstRawSectorSpan sector, SectorEccMode mode);

} // namespace marvex
