#pragma once
// The disc fuzz_restore_state restores snapshots onto, and how far it is played first. The seed
// program makes its snapshots from the same disc, so that they pass the disc check.
#include "core/content/disc_image.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace marvex::fuzz {

// Host frames the fuzz target plays before it takes its baseline state.
inline constexpr int kRestoreStateLeadFrames = 5;

// 40 raw sectors: silence except a stereo and a mono sound sector, a picture end marker and a
// backward jump, so that an accepted state has something to play.
inline DiscImage restore_state_disc()
{
    std::vector<std::uint8_t> bytes(40 * xa::kSectorBytes, 0);
    for (std::size_t lba = 0; lba < 40; ++lba) {
        bytes[lba * xa::kSectorBytes + 15] = 2; // Mode 2
    }
    const auto subheader = [&](std::size_t lba, std::uint8_t file, std::uint8_t submode, std::uint8_t coding) {
        std::uint8_t* s = &bytes[lba * xa::kSectorBytes + 16];
        s[0] = s[4] = file;
        s[2] = s[6] = submode;
        s[3] = s[7] = coding;
    };
    subheader(3, 1, 0x64, 0x01);
    subheader(4, 1, 0x64, 0x00);
    subheader(9, 1, 0x48, 0x00);
    bytes[9 * xa::kSectorBytes + 24] = 0xF1;
    subheader(30, 1, 0x49, 0x00);
    std::uint8_t* command = &bytes[30 * xa::kSectorBytes + 24];
    command[0] = 0xF2;
    command[1] = 0x40;
    command[3] = 0; // 0:2:10, LBA 10
    command[4] = 2;
    command[5] = 2;
    auto image = image_from_bytes(std::move(bytes));
    if (!image) {
        std::abort();
    }
    return std::move(*image);
}

} // namespace marvex::fuzz
