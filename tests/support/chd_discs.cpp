/*
 * Builds small disc images in memory as lists of tracks and writes them out as one bin file per
 * track plus a CUE sheet. Track contents are either sectors cut from the sample disc on disk or
 * computed patterns, so repeated calls give the same bytes. The builders return tracks that own
 * their bytes, and these can go straight to the writer.
 */
#include "tests/support/chd_discs.hpp"

#include "core/common/xa_sector.hpp"
#include "core/files/file_read.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace marvex::test {
namespace {

constexpr std::size_t kSector = xa::kSectorBytes;

// Throws instead of returning a shorter range, so a missing or cut-off sample file cannot quietly
// change a disc's layout.
std::vector<std::uint8_t> sample_sectors(std::size_t first, std::size_t count)
{
    auto bytes = read_whole_file(std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.bin");
    if (!bytes || bytes->size() < (first + count) * kSector) {
        throw std::runtime_error("the sample disc is missing");
    }
    return {bytes->begin() + static_cast<std::ptrdiff_t>(first * kSector),
            bytes->begin() + static_cast<std::ptrdiff_t>((first + count) * kSector)};
}

// Mode 1 sectors at `first_lba` on, each with 2048 bytes of a pattern (mode1_sector: sync, address,
// EDC, parity).
std::vector<std::uint8_t> mode1_sectors(std::uint32_t first_lba, std::size_t count)
{
    std::vector<std::uint8_t> out;
    out.reserve(count * kSector);
    std::vector<std::uint8_t> data(xa::kForm1Bytes);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t b = 0; b < data.size(); ++b) {
            // The low byte of b * 7 repeats every 256 bytes; the XOR with b >> 5 tells those
            // blocks apart: in sector 0, byte 0 is 0 and byte 256 is 8.
            data[b] = static_cast<std::uint8_t>((b * 7 + i * 13) ^ (b >> 5));
        }
        const author::RawSector sector = mode1_sector(static_cast<LBA>(first_lba + i), data);
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

// 16-bit stereo frames whose two bytes differ, so that a byte order mix-up shows.
std::vector<std::uint8_t> audio_frames(std::size_t count)
{
    std::vector<std::uint8_t> out(count * kSector);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        // Left and right differ by 0x4000, so swapped channels show too: frame 1 is 0x0025 and
        // 0x4025, stored low byte first as 25 00 25 40.
        const auto sample = static_cast<std::uint16_t>((i / 4) * 37 + (i % 4 == 0 ? 0 : 0x4000));
        out[i] = static_cast<std::uint8_t>(sample);
        out[i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    return out;
}

} // namespace

std::vector<BinTrack> chd_single_track_disc()
{
    std::vector<std::uint8_t> bytes = sample_sectors(0, 120);
    // The zero sectors take indices 120 to 167, so the tail lands at 168 to 180, 181 sectors in
    // all.
    bytes.resize(bytes.size() + 48 * kSector, 0);
    const std::vector<std::uint8_t> tail = sample_sectors(120, 13);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return {BinTrack{1, "MODE2/2352", 0, std::move(bytes)}};
}

std::vector<BinTrack> chd_multi_track_disc()
{
    std::vector<std::uint8_t> audio = audio_frames(75 + 130);
    std::fill_n(audio.begin(), 75 * kSector, std::uint8_t{0}); // the pregap is silence
    // The second track's first LBA, 200, must equal the first track's sector count for its sector
    // addresses to follow on.
    return {BinTrack{1, "MODE2/2352", 0, sample_sectors(0, 200)}, BinTrack{2, "MODE1/2352", 0, mode1_sectors(200, 37)},
            BinTrack{3, "AUDIO", 75, std::move(audio)}};
}

std::filesystem::path write_bin_tracks(const std::filesystem::path& dir, std::span<const BinTrack> tracks,
                                       const std::string& stem)
{
    std::string sheet;
    for (const BinTrack& track : tracks) {
        const std::string name = fmt::format("{}_{:02}.bin", stem, track.number);
        write_file(dir / name, track.bytes);
        sheet += fmt::format("FILE \"{}\" BINARY\n  TRACK {:02} {}\n", name, track.number, track.cue_mode);
        if (track.pregap_frames > 0) {
            // Index times count from the start of the track's own file, so its bytes must include
            // the pregap. At 75 frames a second, 75 gives 00:01:00.
            const std::uint32_t p = track.pregap_frames;
            sheet +=
                fmt::format("    INDEX 00 00:00:00\n    INDEX 01 {:02}:{:02}:{:02}\n", p / 4500, p / 75 % 60, p % 75);
        } else {
            sheet += "    INDEX 01 00:00:00\n";
        }
    }
    const auto path = dir / (stem + ".cue");
    write_file(path, sheet);
    return path;
}

} // namespace marvex::test
