/*
 * Builds a DiscImage from a CHD, whether it is a file on disk or bytes in memory; both entry
 * points wrap their input in a ChdSource and share load_from. There the header leads to the
 * tracks, the tracks to their first frames, and these together with the hunk map to the sectors.
 * The checks on modes and sizes come before the map is read and any sector is decompressed, so an
 * image that cannot be used fails early.
 */
#include "core/content/chd/chd_route.hpp"

#include "core/common/path_names.hpp"
#include "core/content/chd/chd_map.hpp"
#include "core/content/chd/chd_source.hpp"
#include "core/content/chd/chd_track_reader.hpp"
#include "core/content/chd/chd_tracks.hpp"
#include "core/content/cue_route.hpp"
#include "core/files/file_read.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace marvex {
namespace {

using namespace chd;

// Where each track's frames start in the logical data, checked against its size and the modes this
// player reads; the first frame after the last track last.
Result<std::vector<std::uint64_t>, ContentError> track_starts(const std::vector<ChdTrack>& tracks,
                                                              const ChdHeader& header)
{
    std::vector<std::uint64_t> starts;
    std::uint64_t frame = 0;
    std::uint64_t data_bytes = 0;
    for (const ChdTrack& track : tracks) {
        if (raw_track_mode(track.type) == TrackMode::Unknown) {
            return fail(ContentError::chd(fmt::format("track {} is {}; only tracks of raw 2352-byte sectors "
                                                      "(MODE1_RAW, MODE2_RAW, AUDIO) are read",
                                                      track.number, track.type)));
        }
        // Each track takes up a whole number of padding units, so the next one starts at a rounded
        // frame. With a padding of 4, a track of 10 frames puts the next start 12 frames on.
        starts.push_back(frame);
        frame += (track.frames + kTrackPadding - 1) / kTrackPadding * kTrackPadding;
        // Counts only what is kept in memory: no padding frames, and the sector bytes of each
        // frame alone.
        data_bytes += std::uint64_t{track.frames} * kFrameSectorBytes;
    }
    // read_track_sectors takes the number of hunks to read from this end entry and skips the
    // frames at or past it.
    starts.push_back(frame);
    if (frame * kFrameBytes > header.logical_bytes) {
        return fail(ContentError::chd(fmt::format("bad metadata (the tracks need {} bytes, the image holds {})",
                                                  frame * kFrameBytes, header.logical_bytes)));
    }
    // Checked here because read_track_sectors allocates every track in full before it reads a
    // hunk.
    if (data_bytes > kMaxSheetTotalSize) {
        return fail(ContentError::bad_disc_size(data_bytes));
    }
    return starts;
}

Result<DiscImage, ContentError> load_from(const ChdSource& source, const ChdLimits& limits)
{
    std::array<std::uint8_t, kHeaderBytes> head{};
    // A file shorter than a header is read as far as it goes, so that parse_header judges it
    // instead of the read failing.
    const std::size_t head_size = static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderBytes, source.size()));
    if (auto read = source.read(0, std::span(head).first(head_size), "the header"); !read) {
        return fail(std::move(read.error()));
    }
    // Only the bytes that were read are passed on; the zeros that fill the rest of `head` must not
    // pass for file data.
    auto header = parse_header(std::span<const std::uint8_t>(head).first(head_size), limits);
    if (!header) {
        return fail(std::move(header.error()));
    }
    auto tracks = read_tracks(source, *header);
    if (!tracks) {
        return fail(std::move(tracks.error()));
    }
    auto starts = track_starts(*tracks, *header);
    if (!starts) {
        return fail(std::move(starts.error()));
    }
    auto map = read_map(source, *header);
    if (!map) {
        return fail(std::move(map.error()));
    }
    auto sectors = read_track_sectors(source, *header, *map, *tracks, *starts);
    if (!sectors) {
        return fail(std::move(sectors.error()));
    }
    return image_from_tracks(std::move(*sectors));
}

// A CHD error names the file first.
ContentError named(ContentError error, std::string_view name)
{
    // Errors of other kinds, such as a failed read or a bad disc size, go on unchanged and without
    // the name.
    if (error.kind() != ContentError::Kind::Chd) {
        return error;
    }
    return ContentError::chd(fmt::format("{}: {}", name, error.text()));
}

} // namespace

Result<DiscImage, ContentError> load_chd_image_from_bytes(std::span<const std::uint8_t> bytes, std::string_view name,
                                                          const ChdLimits& limits)
{
    // The source only views `bytes`, which must stay valid until this call returns.
    auto image = load_from(ChdSource(bytes), limits);
    if (!image) {
        return fail(named(std::move(image.error()), name));
    }
    return image;
}

Result<DiscImage, ContentError> load_chd_image(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an I/O error, which `named` would not touch.
    auto file = RegularFile::open(path);
    if (!file) {
        return fail(ContentError::io(std::move(file.error().message)));
    }
    auto image = load_from(ChdSource(std::move(*file)), ChdLimits{});
    if (!image) {
        return fail(named(std::move(image.error()), display_path(path)));
    }
    return image;
}

} // namespace marvex
