#pragma once
// The discs behind the committed CHD fixtures (tests/data/chd, made from these by chdman 0.251 with
// tests/data/chd/make.sh): built the same at test time, so that a test compares what the CHD route
// reads with the sheet and track files it was made from.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marvex::test {

struct BinTrack {
    std::uint8_t number = 1;
    std::string cue_mode;            // "MODE2/2352", "MODE1/2352" or "AUDIO"
    std::uint32_t pregap_frames = 0; // frames before INDEX 01, held in the track file
    std::vector<std::uint8_t> bytes;
};

// One Mode 2 track of 181 frames: the sample disc's first 120 sectors, 48 empty sectors (six
// whole hunks alike: copies in a CHD) and its next 13.
std::vector<BinTrack> chd_single_track_disc();
// The sample disc's first 200 sectors as track 1, 37 Mode 1 sectors with their EDC and parity as
// track 2, and as track 3 an audio track of 130 frames after a stored pregap of 75.
std::vector<BinTrack> chd_multi_track_disc();

// Writes "<stem>_NN.bin" for each track and the sheet "<stem>.cue"; returns the sheet's path.
std::filesystem::path write_bin_tracks(const std::filesystem::path& dir, std::span<const BinTrack> tracks,
                                       const std::string& stem);

} // namespace marvex::test
