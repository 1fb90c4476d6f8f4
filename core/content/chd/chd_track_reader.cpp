#include "core/content/chd/chd_track_reader.hpp"

#include "core/content/chd/chd_hunks.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace marvex::chd {
namespace {

// At most this many threads, and each with at least this many hunks (a small disc takes one).
constexpr unsigned kMaxThreads = 8;
constexpr std::uint32_t kMinHunksPerThread = 256;

struct Layout {
    const ChdHeader& header;
    const std::vector<std::uint64_t>& starts;
    std::vector<DiscTrack>& tracks;
};

// Copies the frames of one hunk that belong to a track into it.
void place_hunk(const Layout& layout, std::uint32_t hunk, std::span<const std::uint8_t> bytes)
{
    const std::uint64_t per_hunk = layout.header.frames_per_hunk();
    for (std::uint64_t i = 0; i < per_hunk; ++i) {
        const std::uint64_t frame = hunk * per_hunk + i;
        const auto after = std::upper_bound(layout.starts.begin(), layout.starts.end(), frame);
        if (after == layout.starts.begin() || after == layout.starts.end()) {
            continue; // after the last track
        }
        const auto index = static_cast<std::size_t>(after - layout.starts.begin() - 1);
        DiscTrack& track = layout.tracks[index];
        const std::uint64_t within = frame - layout.starts[index];
        if (within >= track.sector_count) {
            continue; // a padding frame
        }
        const std::uint8_t* from = bytes.data() + i * kFrameBytes;
        std::uint8_t* to = track.data.held().data() + within * kFrameSectorBytes;
        std::copy_n(from, kFrameSectorBytes, to);
        if (track.mode == TrackMode::Audio) {
            for (std::size_t b = 0; b < kFrameSectorBytes; b += 2) {
                std::swap(to[b], to[b + 1]);
            }
        }
    }
}

std::optional<ContentError> read_run(const ChdSource& source, const std::vector<HunkEntry>& map, const Layout& layout,
                                     std::uint32_t first, std::uint32_t end)
{
    HunkReader hunks(source, layout.header, map);
    for (std::uint32_t hunk = first; hunk < end; ++hunk) {
        auto bytes = hunks.read(hunk);
        if (!bytes) {
            return std::move(bytes.error());
        }
        place_hunk(layout, hunk, *bytes);
    }
    return std::nullopt;
}

} // namespace

Result<std::vector<DiscTrack>, ContentError> read_track_sectors(const ChdSource& source, const ChdHeader& header,
                                                                const std::vector<HunkEntry>& map,
                                                                const std::vector<ChdTrack>& tracks,
                                                                const std::vector<std::uint64_t>& starts)
{
    std::vector<DiscTrack> out;
    for (const ChdTrack& track : tracks) {
        DiscTrack& made = out.emplace_back();
        made.number = track.number;
        made.mode = raw_track_mode(track.type);
        made.sector_count = track.frames;
        made.data.held().resize(std::size_t{track.frames} * kFrameSectorBytes);
    }
    const Layout layout{header, starts, out};
    const std::uint64_t per_hunk = header.frames_per_hunk();
    const auto hunks = static_cast<std::uint32_t>((starts.back() + per_hunk - 1) / per_hunk);
    const unsigned threads =
        std::clamp<unsigned>(std::min(std::thread::hardware_concurrency(), hunks / kMinHunksPerThread), 1, kMaxThreads);
    std::vector<std::optional<ContentError>> errors(threads);
    std::vector<std::optional<ChdSource>> sources(threads);
    for (unsigned t = 0; t < threads; ++t) {
        auto another = source.another();
        if (!another) {
            return fail(std::move(another.error()));
        }
        sources[t].emplace(std::move(*another));
    }
    const auto run = [&](unsigned t) {
        const auto first = static_cast<std::uint32_t>(std::uint64_t{hunks} * t / threads);
        const auto end = static_cast<std::uint32_t>(std::uint64_t{hunks} * (t + 1) / threads);
        errors[t] = read_run(*sources[t], map, layout, first, end);
    };
    // Runs 1 and later go to threads of their own; run 0, and any run that gets no thread (a build
    // without threads, as the web one), is read here.
    std::vector<std::thread> workers;
    std::vector<unsigned> here{0};
    for (unsigned t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(run, t);
        } catch (const std::system_error&) {
            here.push_back(t);
        }
    }
    for (const unsigned t : here) {
        run(t);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Each run stops at its first failure and the runs are in hunk order: the first failed run has the
    // first failing hunk.
    for (std::optional<ContentError>& error : errors) {
        if (error) {
            return fail(std::move(*error));
        }
    }
    return out;
}

} // namespace marvex::chd
