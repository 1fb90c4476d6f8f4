/*
 * Turns short descriptions of sectors into raw sectors, disc images and disc files for tests. The
 * sector builders only fill in a subheader and a payload; master_sectors later gives them
 * addresses and makes raw bytes of them, and the image and file writers all go through it.
 * picture_sectors_from_image works the other way, taking sectors out of an existing image so that
 * they can be mastered again. An image that cannot be built aborts the test program, as the
 * fixture itself is then wrong.
 */
#include "tests/support/disc_builder.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/cd_sector.hpp"
#include "core/common/sector_ecc.hpp"
#include "core/common/xa_sector.hpp"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>

namespace marvex::test {

Msf msf_for(LBA lba)
{
    if (lba % kSectorsPerFrame != 0) {
        std::abort(); // a fixture mistake: such an LBA cannot be a destination
    }
    return lba_to_msf(lba);
}

// The order matters: the EDC covers the sync, address, mode and data, and the parity covers the
// EDC in turn, so each has to be in place before the next is computed.
author::RawSector mode1_sector(LBA lba, std::span<const std::uint8_t> data)
{
    author::RawSector sector{};
    std::copy(xa::kSync.begin(), xa::kSync.end(), sector.begin());
    const std::array<std::uint8_t, 3> address = cd::header_address(lba);
    std::copy(address.begin(), address.end(), sector.begin() + cd::kHeaderByte);
    sector[xa::kModeByte] = cd::kMode1;
    std::copy_n(data.begin(), std::min(data.size(), xa::kForm1Bytes), sector.begin() + xa::kMode1UserData);
    const std::uint32_t edc = sector_edc(std::span<const std::uint8_t>(sector).first(kMode1EdcOffset));
    store_le(sector.data() + kMode1EdcOffset, edc, 4);
    write_sector_ecc(sector, SectorEccMode::Mode1);
    return sector;
}

// The payload is the marker and then `rest`, so byte n of the payload is `rest[n - 1]`.
SectorSpec marker_sector(std::uint8_t marker, std::span<const std::uint8_t> rest, std::uint8_t submode)
{
    SectorSpec sector_spec;
    sector_spec.subheader = {1, 0, submode, 0};
    sector_spec.data.resize(1 + rest.size());
    sector_spec.data[0] = marker;
    std::copy(rest.begin(), rest.end(), sector_spec.data.begin() + 1);
    return sector_spec;
}

SectorSpec picture_data_sector(std::span<const std::uint8_t> piece)
{
    return marker_sector(xa::kMarkerPictureData, piece);
}

// Commands share this marker; what tells the two apart is the end of record bit, clear in the
// default submode 0x48 and set in 0x49.
SectorSpec picture_end_sector(std::span<const std::uint8_t> piece)
{
    return marker_sector(xa::kMarkerPictureEnd, piece);
}

// The payload after these two bytes is padded with zeros when mastered, so it lacks the run of
// 0xFF that makes a filler.
SectorSpec video_reset_sector()
{
    return marker_sector(xa::kMarkerVideoReset, std::vector<std::uint8_t>{0x01, 0x02});
}

SectorSpec filler_sector()
{
    // 2,047 bytes and the marker fill all 2,048. A shorter payload would be padded with zeros and
    // no longer end in 0xFF.
    std::vector<std::uint8_t> rest(2047, 0xFF);
    rest[0] = 0x12; // bytes 1 and 2 are not looked at
    rest[1] = 0x34;
    return marker_sector(xa::kMarkerVideoReset, rest);
}

SectorSpec command_sector(std::uint8_t code, std::array<Msf, kDestinationCount> destinations, std::uint8_t argument)
{
    // `rest` starts at payload byte 1.
    std::vector<std::uint8_t> rest(kMinCommandBytes - 1, 0);
    // The constants count from the start of the payload, where the marker is byte 0, hence the 1
    // taken off here and below.
    rest[kCommandCodeByte - 1] = code;
    rest[kCommandArgumentByte - 1] = argument;
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        const std::size_t at = destination_offset(i) - 1;
        rest[at] = destinations[i].m;
        rest[at + 1] = destinations[i].s;
        rest[at + 2] = destinations[i].f;
    }
    return marker_sector(xa::kMarkerPictureEnd, rest, kSubmodeCommand);
}

SectorSpec command_sector(std::uint8_t code, Msf destination0, std::uint8_t argument)
{
    // The other destinations stay 0, 0, 0, the same bytes as kNoDestination.
    std::array<Msf, kDestinationCount> destinations{};
    destinations[0] = destination0;
    return command_sector(code, destinations, argument);
}

SectorSpec sound_sector(std::span<const std::uint8_t> payload, std::uint8_t coding)
{
    SectorSpec sector_spec;
    sector_spec.subheader = {1, 1, kSubmodeSound, coding};
    sector_spec.data.assign(payload.begin(), payload.end());
    return sector_spec;
}

// Without data the whole payload becomes zeros, which is where the marker 0x00 comes from.
SectorSpec blank_sector()
{
    SectorSpec sector_spec;
    sector_spec.subheader = {0, 0, 0x08, 0};
    return sector_spec;
}

std::vector<std::uint8_t> master_sectors(std::span<const SectorSpec> sectors, LBA first_lba)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(sectors.size() * author::kSectorBytes);
    LBA lba = first_lba;
    for (const SectorSpec& sector_spec : sectors) {
        const auto raw = author::master_mode2_sector(lba++, sector_spec.subheader, sector_spec.data);
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    return bytes;
}

DiscImage raw_image(std::span<const SectorSpec> sectors)
{
    auto image = image_from_bytes(master_sectors(sectors));
    if (!image) {
        std::abort();
    }
    return std::move(*image);
}

DiscImage cue_image(std::span<const TrackSpec> tracks)
{
    std::vector<DiscTrack> list;
    LBA lba = 0;
    for (const TrackSpec& t : tracks) {
        // Addresses run on across tracks: after a first track of 10 sectors, the second is
        // mastered from LBA 10.
        auto track = make_track(master_sectors(t.sectors, lba), t.number);
        if (!track) {
            std::abort();
        }
        lba += static_cast<LBA>(t.sectors.size());
        list.push_back(std::move(*track));
    }
    auto image = image_from_tracks(std::move(list));
    if (!image) {
        std::abort();
    }
    return std::move(*image);
}

std::filesystem::path write_cue_disc(const TempDir& dir, std::span<const TrackSpec> tracks, const std::string& stem)
{
    std::string sheet;
    LBA lba = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // Files are numbered by position in the list, from 01, while the sheet's TRACK line takes
        // the track's own number; the two may differ.
        const std::string name = fmt::format("{}_{:02}.bin", stem, i + 1);
        write_file(dir / name, master_sectors(tracks[i].sectors, lba));
        lba += static_cast<LBA>(tracks[i].sectors.size());
        // The index counts from the start of each file, so it is zero for every track even though
        // the sector addresses inside run on.
        sheet += fmt::format("FILE \"{}\" BINARY\n  TRACK {:02} MODE2/2352\n    INDEX 01 00:00:00\n", name,
                             tracks[i].number);
    }
    const auto path = dir / (stem + ".cue");
    write_file(path, sheet);
    return path;
}

std::filesystem::path write_raw_disc(const TempDir& dir, std::span<const SectorSpec> sectors, const std::string& name)
{
    const auto path = dir / name;
    write_file(path, master_sectors(sectors));
    return path;
}

// Sectors collect in `current` until an end marker closes the picture. A picture still open at the
// end of the file is dropped, and so is a last partial sector.
std::vector<std::vector<SectorSpec>> picture_sectors_from_image(const std::filesystem::path& bin, std::size_t pictures)
{
    const std::vector<std::uint8_t> bytes = read_file(bin);
    std::vector<std::vector<SectorSpec>> result;
    std::vector<SectorSpec> current;
    for (std::size_t at = 0; at + author::kSectorBytes <= bytes.size() && result.size() < pictures;
         at += author::kSectorBytes) {
        const std::uint8_t* s = bytes.data() + at;
        const author::Subheader sub{s[xa::kFileByte], s[xa::kChannelByte], s[xa::kSubmodeByte], s[xa::kCodingByte]};
        // Leaving out end of record skips interactive commands, whose marker is also 0xF2 and
        // would otherwise end a picture too early.
        if ((sub.submode & xa::kSubmodeData) == 0 || sub.channel != 0 || (sub.submode & xa::kSubmodeEndOfRecord) != 0) {
            continue;
        }
        const std::uint8_t marker = s[xa::kUserData];
        if (marker != xa::kMarkerPictureData && marker != xa::kMarkerPictureEnd) {
            continue;
        }
        SectorSpec sector_spec;
        sector_spec.subheader = sub;
        sector_spec.data.assign(s + xa::kUserData, s + xa::kUserData + author::kForm1Bytes);
        current.push_back(std::move(sector_spec));
        if (marker == xa::kMarkerPictureEnd) {
            result.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied before the next
            // picture starts.
            current.clear();
        }
    }
    return result;
}

} // namespace marvex::test
