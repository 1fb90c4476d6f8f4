#include "core/player/snapshot/disc_identity.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/crc32.hpp"

#include <array>
#include <span>

namespace marvex {
namespace {

// The buffer's length, then kIdentitySlices slices evenly spaced from its start to its end (fewer,
// overlapping ones cover a short buffer whole).
std::uint32_t sample_buffer(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    const std::uint64_t length = bytes.size();
    std::array<std::uint8_t, 8> length_bytes{};
    store_le(length_bytes.data(), length, length_bytes.size());
    crc = crc32(length_bytes, crc);
    if (bytes.size() <= kIdentitySlices * kIdentitySliceBytes) {
        return crc32(bytes, crc);
    }
    const std::size_t last_start = bytes.size() - kIdentitySliceBytes;
    for (std::size_t i = 0; i < kIdentitySlices; ++i) {
        // i <= 7 and last_start < 2^40 for any image that fits in memory: the product cannot wrap.
        const std::size_t start = last_start * i / (kIdentitySlices - 1);
        crc = crc32(bytes.subspan(start, kIdentitySliceBytes), crc);
    }
    return crc;
}

} // namespace

DiscIdentity identify_disc(const DiscImage& image)
{
    DiscIdentity identity;
    identity.kind = static_cast<std::uint32_t>(image.kind());
    identity.sector_count = image.sector_count();
    std::uint32_t crc = 0;
    if (image.data()) {
        crc = sample_buffer(image.data()->bytes, crc);
    }
    for (const DiscTrack& track : image.tracks()) {
        const std::array<std::uint8_t, 1> number{track.number};
        crc = crc32(number, crc);
        crc = sample_buffer(track.data, crc);
    }
    identity.sample_crc = crc;
    return identity;
}

} // namespace marvex
