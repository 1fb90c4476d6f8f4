#pragma once
#include "common/result.hpp"
#include "mastering/sector.hpp"
#include "script/disc_script.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace marvex::author {

struct MasteredDisc {
    std::vector<RawSector> sectors;
    std::size_t pictures = 0;
    std::size_t picture_bytes = 0; // packet bytes of all pictures
    std::size_t sound_sectors = 0;
};

// Encodes every picture and sound of the script and lays the disc out, labels resolved.
Result<MasteredDisc, std::string> master_script(const DiscScript& script);

// The CUE sheet for a single Mode 2 track in `bin_name`.
std::string cue_sheet_text(const std::string& bin_name);

enum class ZipOutput : std::uint8_t { No, Also };

// Writes `cue_path` and the .bin beside it (same stem), and with `ZipOutput::Also` a .zip of both
// (same stem). Everything is written under temporary names first and renamed only when complete.
Result<void, std::string> write_cue_bin(const std::filesystem::path& cue_path, const std::vector<RawSector>& sectors,
                                        ZipOutput zip = ZipOutput::No);

} // namespace marvex::author
