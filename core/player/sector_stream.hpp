#pragma once
// The disc's sector stream: where the stream lies on the loaded image, the read position, and
// every question whose answer depends on the kind of image (single buffer or CUE tracks).
#include "core/content/disc_image.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace marvex {

// One routed sector: payload bytes, LBA and the four CD-ROM XA subheader bytes.
struct SectorPacket {
    std::span<const std::uint8_t> payload; // borrowed from the disc image for the routing call
    LBA lba = 0;
    std::uint8_t file = 0;
    std::uint8_t channel = 0;
    std::uint8_t submode = 0;
    std::uint8_t coding = 0;
};

// The read position. A single-buffer image reads from `read_lba`; a CUE disc reads its stream
// track at `track_index` and leaves `read_lba` at 0.
struct StreamState {
    LBA read_lba = 0;
    std::uint32_t track_index = 0;
    bool end_reached = false;
};

// What one reading step takes: at most 3 sectors.
struct ReadSector {
    LBA lba = 0;
    std::optional<SectorView> bytes; // none when missing from the image
};
using ReadBatch = std::array<ReadSector, 3>;

class SectorStream {
public:
    SectorStream() = default; // no disc: nothing to read, nothing playable

    // Takes the image and starts at its beginning.
    void load(DiscImage image);

    // False with no disc, or with a CUE disc that has no stream track.
    bool has_stream() const;

    // Takes up to `count` sectors (at most the batch's size) from the position, advancing it by
    // one per sector; reaching the end sets `end_reached`. Returns how many entries were filled.
    // Only called when `has_stream()`.
    std::size_t read(std::uint32_t count, ReadBatch& batch);
    // The same from another read position, which it advances; the stream's own stays where it is.
    // Lets the player look ahead along the sectors it will read.
    std::size_t read_from(StreamState& state, std::uint32_t count, ReadBatch& batch) const;
    // The read position as a count of sectors along the stream: `track_index` for a CUE disc,
    // `read_lba` for a single buffer. Reading moves it by one per sector.
    std::uint32_t linear_position(const StreamState& state) const;
    // The packet a read sector carries, or none when its bytes cannot hold one.
    std::optional<SectorPacket> packet(const ReadSector& sector) const;

    // Whether a command may send the position to `lba`: inside the image for a single buffer,
    // inside the stream track for a CUE disc.
    bool playable(LBA lba) const;
    // The playable LBAs as one range: `count` sectors from `first`; none without a stream.
    struct Extent {
        LBA first = 0;
        std::uint32_t count = 0;
    };
    std::optional<Extent> extent() const;
    // Moves the position to a playable `lba` and clears `end_reached`; any other LBA is refused
    // with a warning (and with no disc, silently).
    bool jump(LBA lba);
    // Moves the position to the sector after `lba` (the stream's first for an LBA before it).
    void resume_after(LBA lba);

    void mark_end_reached() { m_state.end_reached = true; }

    const StreamState& state() const { return m_state; }
    void restore(const StreamState& state) { m_state = state; }

private:
    // Where the stream of a CueTracks disc lies; worked out once at load, since the image never
    // changes.
    struct StreamTrack {
        std::size_t data_track = 0;     // index of the track whose bytes are read (first with the number)
        std::uint32_t sector_count = 0; // limit of `track_index`: the stream track's own count
        LBA start = 0;                  // LBA of the stream's sector 0
        std::uint32_t first_file1 = 0;  // index of the first sector with file number 1, 0 when none
    };
    static std::optional<StreamTrack> find_stream_track(const DiscImage& disc);
    bool is_cue() const { return m_disc->kind() == ImageKind::CueTracks; }

    std::optional<DiscImage> m_disc;
    std::optional<StreamTrack> m_stream; // present for a CueTracks disc with a stream track
    StreamState m_state;
};

} // namespace marvex
