#include "core/content/chd/chd_route.hpp"

#include "core/common/path_names.hpp"
#include "core/content/chd/chd_hunks.hpp"
#include "core/content/chd/chd_map.hpp"
#include "core/content/chd/chd_source.hpp"
#include "core/content/chd/chd_tracks.hpp"
#include "core/content/cue_route.hpp"
#include "core/files/file_read.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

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
        starts.push_back(frame);
        frame += (track.frames + kTrackPadding - 1) / kTrackPadding * kTrackPadding;
        data_bytes += std::uint64_t{track.frames} * kFrameSectorBytes;
    }
    starts.push_back(frame);
    if (frame * kFrameBytes > header.logical_bytes) {
        return fail(ContentError::chd(fmt::format("bad metadata (the tracks need {} bytes, the image holds {})",
                                                  frame * kFrameBytes, header.logical_bytes)));
    }
    if (data_bytes > kMaxSheetTotalSize) {
        return fail(ContentError::bad_disc_size(data_bytes));
    }
    return starts;
}

// One track's sectors from the hunks; audio samples come back to the BIN's little-endian order.
Result<DiscTrack, ContentError> read_track(HunkReader& hunks, const ChdHeader& header, const ChdTrack& track,
                                           std::uint64_t start)
{
    DiscTrack out;
    out.number = track.number;
    out.mode = raw_track_mode(track.type);
    out.sector_count = track.frames;
    out.data.resize(std::size_t{track.frames} * kFrameSectorBytes);
    const std::uint32_t per_hunk = header.frames_per_hunk();
    std::span<const std::uint8_t> hunk;
    std::uint64_t hunk_number = UINT64_MAX;
    for (std::uint32_t i = 0; i < track.frames; ++i) {
        const std::uint64_t frame = start + i;
        if (frame / per_hunk != hunk_number) {
            hunk_number = frame / per_hunk;
            auto read = hunks.read(static_cast<std::uint32_t>(hunk_number));
            if (!read) {
                return fail(std::move(read.error()));
            }
            hunk = *read;
        }
        const std::uint8_t* sector = hunk.data() + (frame % per_hunk) * kFrameBytes;
        std::uint8_t* to = out.data.data() + std::size_t{i} * kFrameSectorBytes;
        std::copy_n(sector, kFrameSectorBytes, to);
        if (out.mode == TrackMode::Audio) {
            for (std::size_t b = 0; b < kFrameSectorBytes; b += 2) {
                std::swap(to[b], to[b + 1]);
            }
        }
    }
    return out;
}

Result<DiscImage, ContentError> load_from(const ChdSource& source, const ChdLimits& limits)
{
    std::array<std::uint8_t, kHeaderBytes> head{};
    const std::size_t head_size = static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderBytes, source.size()));
    if (auto read = source.read(0, std::span(head).first(head_size), "the header"); !read) {
        return fail(std::move(read.error()));
    }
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
    HunkReader hunks(source, *header, std::move(*map));
    std::vector<DiscTrack> out;
    for (std::size_t i = 0; i < tracks->size(); ++i) {
        auto track = read_track(hunks, *header, (*tracks)[i], (*starts)[i]);
        if (!track) {
            return fail(std::move(track.error()));
        }
        out.push_back(std::move(*track));
    }
    return image_from_tracks(std::move(out));
}

// A CHD error names the file first.
ContentError named(ContentError error, std::string_view name)
{
    if (error.kind() != ContentError::Kind::Chd) {
        return error;
    }
    return ContentError::chd(fmt::format("{}: {}", name, error.text()));
}

} // namespace

Result<DiscImage, ContentError> load_chd_image_from_bytes(std::span<const std::uint8_t> bytes, std::string_view name,
                                                          const ChdLimits& limits)
{
    auto image = load_from(ChdSource(bytes), limits);
    if (!image) {
        return fail(named(std::move(image.error()), name));
    }
    return image;
}

Result<DiscImage, ContentError> load_chd_image(const std::filesystem::path& path)
{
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
