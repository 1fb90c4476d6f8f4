#pragma once
#include "core/common/xa_sector.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace marvex::author {

// The sector layout and subheader bits are the player's own (common/xa_sector.hpp).
using xa::kForm1Bytes;
using xa::kForm2Bytes;
using xa::kSectorBytes;
using xa::kSubmodeAudio;
using xa::kSubmodeData;
using xa::kSubmodeEndOfFile;
using xa::kSubmodeEndOfRecord;
using xa::kSubmodeForm2;
using xa::kSubmodeRealTime;
using xa::kSubmodeTrigger;
using xa::kSubmodeVideo;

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

} // namespace marvex::author
