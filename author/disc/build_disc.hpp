#pragma once
#include "author/mastering/sector.hpp"
#include "author/script/disc_script.hpp"
#include "core/common/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marvex::author {

struct MasteredDisc {
    std::vector<RawSector> sectors;
    std::size_t pictures = 0;
    std::size_t picture_bytes = 0; // packet bytes of all pictures
    std::size_t sound_sectors = 0;
    std::vector<std::string> warnings; // what was done to the inputs that the user should know
};

// Encodes every picture and sound of the script and lays the disc out, labels resolved.
Result<MasteredDisc, std::string> master_script(const DiscScript& script);

// The CUE sheet for a single Mode 2 track in `bin_name`.
std::string cue_sheet_text(const std::string& bin_name);

enum class ZipOutput : std::uint8_t { No, Also };

// The files of a disc written as `cue`: the sheet, the .bin beside it (same stem), and with
// `ZipOutput::Also` a .zip of both (same stem).
struct DiscFiles {
    std::filesystem::path cue;
    std::filesystem::path bin;
    std::optional<std::filesystem::path> zip;
};
DiscFiles disc_files(const std::filesystem::path& cue, ZipOutput zip);

// Writes the files `disc_files(cue_path, zip)` names. Each is complete under its temporary name
// before the first is renamed into place; a failure removes every temporary file left.
Result<void, std::string> write_cue_bin(const std::filesystem::path& cue_path, const std::vector<RawSector>& sectors,
                                        ZipOutput zip = ZipOutput::No);

} // namespace marvex::author
