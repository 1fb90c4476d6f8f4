// libFuzzer entry: loading a disc from the bytes of a CHD image (header, map, metadata, every codec).
#include "core/content/chd/chd_route.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace marvex;
    // Small limits: an input may still describe a disc of copies of one hunk, decompressed whole.
    const chd::ChdLimits limits{.max_logical_bytes = std::uint64_t{32} << 20, .max_hunk_bytes = 64u << 10};
    auto image = load_chd_image_from_bytes({data, size}, "fuzz.chd", limits);
    if (!image) {
        // Every failure has its display text; none may be a half-built image.
        if (image.error().to_string().empty()) {
            std::abort();
        }
        return 0;
    }
    if (image->kind() != ImageKind::CueTracks || image->tracks().empty() || image->stream_track() == nullptr) {
        std::abort();
    }
    for (const DiscTrack& track : image->tracks()) {
        if (track.data.size() != std::size_t{track.sector_count} * xa::kSectorBytes ||
            track.mode == TrackMode::Unknown) {
            std::abort();
        }
    }
    return 0;
}
