#pragma once
#include "core/common/result.hpp"
#include "core/common/xa_sector.hpp"
#include "core/content/content_error.hpp"
#include "core/content/image_bytes.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marvex {

// Sector address, 0 at the image's first sector (of the first track for a track list).
using LBA = std::uint32_t;

enum class ImageKind : std::uint8_t {
    Raw2352 = 0,
    Iso2048 = 1,
    CueTracks = 2,
};

// How a load reaches the bytes of the files it reads.
enum class ImageAccess : std::uint8_t {
    Read,   // each file read whole into memory: the image is the files' contents at load time
    Mapped, // a raw image and a sheet's track files mapped read-only, for one pass over a large image
            // that touches a few bytes a sector (the disc map); archives and CHDs are read as always
};

struct SingleBuffer {
    ImageBytes bytes;
    bool raw_sectors = false; // 2352-byte sectors when true, 2048-byte sectors when false
    std::string name;         // the image file's name (an archive's member name as stored); may be empty
};

// What a track holds, as its sheet (or container) declares it; Unknown when nothing says.
enum class TrackMode : std::uint8_t {
    Unknown = 0,
    Audio = 1, // 2352-byte audio frames
    Mode1 = 2, // 2352-byte Mode 1 sectors
    Mode2 = 3, // 2352-byte Mode 2 sectors (CD-ROM XA forms)
};

// One of a sheet's TRACKs inside its file.
struct SheetTrack {
    std::uint8_t number = 0;
    TrackMode mode = TrackMode::Unknown;
    std::uint32_t first_sector = 0; // where the track starts in the file's data
};

struct DiscTrack {
    ImageBytes data; // length is always a multiple of 2352
    std::uint32_t sector_count = 0;
    std::uint8_t number = 0;             // from the sheet's TRACK statement, 0 when none
    TrackMode mode = TrackMode::Unknown; // from the same statement
    std::string name;                    // the track file's name as the sheet writes it; empty when none does
    // The sheet's TRACKs in this file, in order, starting at ascending sectors (the first at 0); empty
    // when the sheet names none.
    std::vector<SheetTrack> sheet_tracks;
};

using SectorView = std::span<const std::uint8_t>;

// A loaded disc, immutable once built: wholly in memory, or mapped from its files (ImageAccess).
class DiscImage {
public:
    ImageKind kind() const { return m_kind; }
    std::uint32_t sector_count() const { return m_sector_count; }
    const std::vector<DiscTrack>& tracks() const { return m_tracks; }
    const std::optional<SingleBuffer>& data() const { return m_data; }

    // Single-buffer images: the whole stored sector at `lba`, or none.
    std::optional<SectorView> sector(LBA lba) const;
    // Track lists: the track with the longest data, the last of equals; none when empty.
    const DiscTrack* stream_track() const;
    // The first track numbered `number`, or none.
    const DiscTrack* track_by_number(std::uint8_t number) const;
    // Sum of sector counts before the first track numbered `number` (all tracks when none is).
    LBA track_start_lba(std::uint8_t number) const;
    // The 2352 bytes of sector `index` of `track`, or none.
    static std::optional<SectorView> track_sector(const DiscTrack& track, std::uint32_t index);

private:
    friend Result<DiscImage, ContentError> image_from_bytes(ImageBytes bytes, std::string name);
    friend Result<DiscImage, ContentError> image_from_tracks(std::vector<DiscTrack> tracks);

    std::vector<DiscTrack> m_tracks;
    std::optional<SingleBuffer> m_data;
    std::uint32_t m_sector_count = 0;
    ImageKind m_kind = ImageKind::Raw2352;
};

// Classifies a whole image file by its length: raw 2352-byte sectors first, then 2048-byte ones.
// `name` is the file's name, kept for reports.
Result<DiscImage, ContentError> image_from_bytes(ImageBytes bytes, std::string name);
Result<DiscImage, ContentError> image_from_bytes(ImageBytes bytes);
// One track file; its length must be a multiple of 2352.
Result<DiscTrack, ContentError> make_track(ImageBytes data, std::uint8_t number);
// A track-list image; an empty list is `Cue("no tracks")`.
Result<DiscImage, ContentError> image_from_tracks(std::vector<DiscTrack> tracks);

} // namespace marvex
