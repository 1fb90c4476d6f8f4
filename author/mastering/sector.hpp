#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace marvex::author {

inline constexpr std::size_t kSectorBytes = 2352;
inline constexpr std::size_t kForm1DataBytes = 2048;
inline constexpr std::size_t kForm2DataBytes = 2324;

// Submode bits of the CD-ROM XA subheader.
inline constexpr std::uint8_t kSubmodeEndOfRecord = 0x01;
inline constexpr std::uint8_t kSubmodeVideo = 0x02;
inline constexpr std::uint8_t kSubmodeAudio = 0x04;
inline constexpr std::uint8_t kSubmodeData = 0x08;
inline constexpr std::uint8_t kSubmodeTrigger = 0x10;
inline constexpr std::uint8_t kSubmodeForm2 = 0x20;
inline constexpr std::uint8_t kSubmodeRealTime = 0x40;
inline constexpr std::uint8_t kSubmodeEndOfFile = 0x80;

struct Subheader {
    std::uint8_t file = 0;
    std::uint8_t channel = 0;
    std::uint8_t submode = 0;
    std::uint8_t coding = 0;
};

using RawSector = std::array<std::uint8_t, kSectorBytes>;

// A raw CD-ROM XA Mode 2 sector: sync, BCD minute/second/frame header of `lba` + 150, mode 2, the
// subheader twice, then the user data. Submode bit 5 chooses the form: form 1 carries 2,048 data
// bytes with EDC and ECC P/Q, form 2 carries 2,324 data bytes with EDC. `data` shorter than the
// form's size is padded with zeros; longer data is cut.
RawSector master_mode2_sector(std::uint32_t lba, Subheader subheader, std::span<const std::uint8_t> data);

// The CD-ROM error detection code (CRC with polynomial 0xD8018001, LSB first, no inversion).
std::uint32_t cd_edc(std::span<const std::uint8_t> bytes);

// Fills the 172 P and 104 Q parity bytes (at 2076 and 2248) of a Mode 2 form 1 sector whose
// bytes 12 to 2075 are final. The header bytes 12 to 15 count as zero, as Mode 2 requires.
void fill_ecc(RawSector& sector);

} // namespace marvex::author
