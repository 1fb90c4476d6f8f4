#pragma once
// A checked disc's files against a DAT: which entry each file is, or how it differs from the entry
// of its name.
#include "core/check/dat_file.hpp"
#include "core/check/disc_check.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace marvex::check {

enum class DatVerdict : std::uint8_t {
    Matches = 0,      // size and every hash the entry gives are the file's
    SizeDiffers = 1,  // the entry of the file's name has another size
    HashesDiffer = 2, // the entry of the file's name has the size, and another hash
    NotInDat = 3,     // no entry has the file's hashes or its name
};

struct FileMatch {
    DatVerdict verdict = DatVerdict::NotInDat;
    std::optional<std::size_t> rom; // the DAT entry (an index into its roms), none for NotInDat
    // HashesDiffer: which of the entry's hashes are not the file's.
    bool crc32_differs = false;
    bool md5_differs = false;
    bool sha1_differs = false;
};

struct DatComparison {
    std::vector<FileMatch> files;     // one per checked file, in order
    std::optional<std::string> game;  // the game the disc was found to be, none when no entry fits
    std::vector<std::size_t> missing; // that game's entries (sheets aside) that no file is
};

// Matches each file by its hashes first (an entry that gives no hash matches by size alone never),
// then by its name. The disc's game is the one with most files matched by hashes, then by name; its
// entries are preferred, and those that no file is are listed as missing (a ".cue" entry is the
// sheet, not a track file).
DatComparison compare_with_dat(const DiscCheck& disc, const DatFile& dat);

// Whether every file matches and nothing is missing.
bool all_match(const DatComparison& comparison);

} // namespace marvex::check
