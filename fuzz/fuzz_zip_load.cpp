// libFuzzer entry: loading a disc from the bytes of a ZIP archive (selection, matching and reading).
#include "core/content/zip_route.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace marvex;
    auto image = load_zip_image_from_bytes({data, size}, "fuzz.zip");
    if (!image) {
        // Every failure has its display text; none may be a half-built image.
        if (image.error().to_string().empty()) {
            std::abort();
        }
        return 0;
    }
    if (image->kind() == ImageKind::CueTracks) {
        if (image->tracks().empty() || image->stream_track() == nullptr) {
            std::abort();
        }
        for (const DiscTrack& track : image->tracks()) {
            if (track.data.size() != std::size_t{track.sector_count} * xa::kSectorBytes) {
                std::abort();
            }
        }
    } else if (!image->data() || !image->sector(image->sector_count() - 1) || image->sector(image->sector_count())) {
        std::abort();
    }
    return 0;
}
