#pragma once
// Layout of a raw 2,352-byte CD-ROM XA Mode 2 sector and the subheader values the disc stream uses.
#include <array>
#include <cstddef>
#include <cstdint>

namespace marvex::xa {

inline constexpr std::size_t kSectorBytes = 2352; // also a raw image's sector
// Every data sector starts with this sync pattern; the four header bytes follow it.
inline constexpr std::array<std::uint8_t, 12> kSync{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
inline constexpr std::size_t kModeByte = 15;
// Subheader bytes: file number, channel number, submode, coding information (written twice).
inline constexpr std::size_t kFileByte = 16;
inline constexpr std::size_t kChannelByte = 17;
inline constexpr std::size_t kSubmodeByte = 18;
inline constexpr std::size_t kCodingByte = 19;
inline constexpr std::size_t kSubheaderBytes = 4;
inline constexpr std::size_t kSubheaderCopyByte = 20; // the second copy
inline constexpr std::size_t kUserData = 24;          // Mode 2 user data, after the subheader
inline constexpr std::size_t kMode1UserData = 16;     // Mode 1 has no subheader
inline constexpr std::size_t kForm1Bytes = 2048;      // also a 2,048-byte image's sector
inline constexpr std::size_t kForm2Bytes = 2324;

// Submode bits.
inline constexpr std::uint8_t kSubmodeEndOfRecord = 0x01;
inline constexpr std::uint8_t kSubmodeVideo = 0x02;
inline constexpr std::uint8_t kSubmodeAudio = 0x04;
inline constexpr std::uint8_t kSubmodeData = 0x08;
inline constexpr std::uint8_t kSubmodeTrigger = 0x10;
inline constexpr std::uint8_t kSubmodeForm2 = 0x20;
inline constexpr std::uint8_t kSubmodeRealTime = 0x40;
inline constexpr std::uint8_t kSubmodeEndOfFile = 0x80;

// First payload byte of a channel-0 data sector.
inline constexpr std::uint8_t kMarkerPictureData = 0xF1;
inline constexpr std::uint8_t kMarkerPictureEnd = 0xF2; // or an interactive command, with end of record
inline constexpr std::uint8_t kMarkerVideoReset = 0xF3;

// File numbers that mark pictures and sound when the markers do not apply.
inline constexpr std::uint8_t kFilePictureData = 0x61; // 'a'
inline constexpr std::uint8_t kFileAudio = 0x62;       // 'b'

} // namespace marvex::xa
