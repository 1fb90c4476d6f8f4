#pragma once
// What tells one loaded disc from another, cheaply: the image's kind and size and a CRC-32 of a few
// slices spread over its bytes. Worked out once when a disc is loaded; a snapshot carries it so that
// a state is never restored onto another disc.
#include "core/content/disc_image.hpp"

#include <cstdint>

namespace marvex {

struct DiscIdentity {
    std::uint32_t kind = 0; // ImageKind as a number
    // The sectors of a single image; 0 for a track list, whose tracks' lengths the CRC-32 covers. The
    // identity of a disc never changes from one version to the next: saved states carry it.
    std::uint32_t sector_count = 0;
    std::uint32_t sample_crc = 0; // CRC-32 of the sampled slices and each buffer's length
    bool operator==(const DiscIdentity&) const = default;
};

// Reads at most kIdentitySlices x kIdentitySliceBytes of each buffer (the single buffer, or each
// track), never the whole image.
inline constexpr std::size_t kIdentitySlices = 8;
inline constexpr std::size_t kIdentitySliceBytes = 4096;

DiscIdentity identify_disc(const DiscImage& image);

} // namespace marvex
