#pragma once
// The disc check: every sector of every track checked, every track file hashed.
#include "core/check/file_hashes.hpp"
#include "core/check/sector_check.hpp"
#include "core/content/disc_image.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace marvex::check {

// Sectors `first` to `last`, both included.
struct LbaRange {
    LBA first = 0;
    LBA last = 0;
    bool operator==(const LbaRange&) const = default;
};

// How a track's sectors are looked at.
enum class TrackLayout : std::uint8_t {
    Data = 0,       // raw 2,352-byte sectors, each checked
    Audio = 1,      // audio frames: hashed only
    Cooked2048 = 2, // 2,048-byte sectors of user data alone: nothing to check, hashed only
};

struct TrackCheck {
    std::uint8_t number = 0; // the sheet's (or container's) number, else the track's place from 1
    TrackMode mode = TrackMode::Unknown;
    TrackLayout layout = TrackLayout::Data;
    LBA first_lba = 0;
    std::uint32_t sectors = 0;
    std::array<std::uint32_t, kSectorKinds> kinds{};         // sectors of each SectorKind (data tracks)
    std::uint32_t form2_without_edc = 0;                     // Mode 2 form 2 sectors whose EDC field is 0
    std::array<std::vector<LbaRange>, kCheckKinds> failures; // per CheckKind, ascending
    std::uint32_t failing_sectors = 0;                       // sectors that fail at least one check
};

// A file of the disc as a dump's files would hold it, and the tracks in it.
struct FileCheck {
    std::string name;
    FileHashes hashes;
    std::vector<TrackCheck> tracks;
};

struct DiscCheck {
    std::vector<FileCheck> files;
};

// Told how many of `total` bytes are done (checked and hashed count half each), now and then.
using CheckProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Checks and hashes the whole disc: sectors on the calling thread, hashes on a second one.
// `image_name` names a single-buffer image whose load gave it no name.
DiscCheck check_disc(const DiscImage& image, const std::string& image_name, const CheckProgress& progress = {});

// The sectors that fail any check, in a file and over the whole disc.
std::uint64_t failing_sectors(const FileCheck& file);
std::uint64_t failing_sectors(const DiscCheck& disc);

} // namespace marvex::check
