#pragma once
#include "author/mastering/sector.hpp"
#include "core/common/interactive_command.hpp"
#include "core/content/disc_image.hpp"
#include "tests/support/temp_dir.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marvex::test {

// One sector to master: its subheader and its user data (padded with zeros to the form's size).
struct SectorSpec {
    author::Subheader subheader;
    std::vector<std::uint8_t> data;
};

// Submode of the disc's picture data sectors: data + real time.
inline constexpr std::uint8_t kSubmodeVideoData = 0x48;
// Submode of an interactive command sector: data + real time + end of record.
inline constexpr std::uint8_t kSubmodeCommand = 0x49;
// Submode of a form 2 sound sector: audio + form 2 + real time.
inline constexpr std::uint8_t kSubmodeSound = 0x64;

// A command destination as the minute, second and frame bytes of a command sector.
using marvex::Msf;
// The bytes that address `lba` (`lba_to_msf`); frames count five sectors, so `lba` must be a
// multiple of 5.
Msf msf_for(LBA lba);
// Destination bytes that decode to a value below 150: always invalid.
inline constexpr Msf kNoDestination{0, 0, 0};

// Channel-0 data sector (file 1) whose payload begins with `marker` followed by `rest`.
SectorSpec marker_sector(std::uint8_t marker, std::span<const std::uint8_t> rest = {},
                         std::uint8_t submode = kSubmodeVideoData);
// Picture data (0xF1) and picture end (0xF2, end of record clear) sectors with a payload piece.
SectorSpec picture_data_sector(std::span<const std::uint8_t> piece);
SectorSpec picture_end_sector(std::span<const std::uint8_t> piece);
// Video reset (0xF3) that is not a filler, and the 0xF3 filler sector (bytes 3 on all 0xFF).
SectorSpec video_reset_sector();
SectorSpec filler_sector();
// Interactive command: marker 0xF2, `code`, `argument`, then seven destinations. The code is a
// plain byte so that tests can write codes no `CommandCode` names.
SectorSpec command_sector(std::uint8_t code, std::array<Msf, kDestinationCount> destinations,
                          std::uint8_t argument = 0);
// Short form: only destination 0 set.
SectorSpec command_sector(std::uint8_t code, Msf destination0, std::uint8_t argument = 0);
// A form 2 sound sector with `payload` and `coding`.
SectorSpec sound_sector(std::span<const std::uint8_t> payload, std::uint8_t coding);
// A sector that routing drops: file 0, channel 0, data, marker 0x00.
SectorSpec blank_sector();

// A raw Mode 1 sector at `lba` with `data` (2,048 bytes, padded with zeros or cut), its EDC, zero
// bytes and P/Q parity as ECMA-130 gives them.
author::RawSector mode1_sector(LBA lba, std::span<const std::uint8_t> data);

// Raw 2352-byte Mode 2 sectors, mastered with addresses starting at `first_lba`.
std::vector<std::uint8_t> master_sectors(std::span<const SectorSpec> sectors, LBA first_lba = 0);

// A single-buffer raw image of the sectors.
DiscImage raw_image(std::span<const SectorSpec> sectors);

struct TrackSpec {
    std::uint8_t number = 1;
    std::vector<SectorSpec> sectors;
};
// A track-list image, as a CUE sheet would build it (tracks one after the other).
DiscImage cue_image(std::span<const TrackSpec> tracks);
// Writes each track to "<stem>_NN.bin" and a sheet "<stem>.cue" naming them in order with their
// TRACK numbers; returns the sheet's path.
std::filesystem::path write_cue_disc(const TempDir& dir, std::span<const TrackSpec> tracks,
                                     const std::string& stem = "disc");
// Writes the sectors as one raw image file; returns its path.
std::filesystem::path write_raw_disc(const TempDir& dir, std::span<const SectorSpec> sectors,
                                     const std::string& name = "disc.bin");

// The picture packets of a raw Mode 2 image, one entry per picture: the payloads (2048 bytes
// each) of its 0xF1 sectors in order and last the 0xF2 end sector. Sound and other sectors are
// skipped. Reads at most `pictures` pictures.
std::vector<std::vector<SectorSpec>> picture_sectors_from_image(const std::filesystem::path& bin, std::size_t pictures);

} // namespace marvex::test
