#pragma once
#include "core/common/xa_sector.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace marvex {

inline constexpr std::size_t kConsideredPayloadBytes = 2048;
inline constexpr std::size_t kPiecePrefixBytes = 1;      // after xa::kMarkerPictureData
inline constexpr std::size_t kLastPiecePrefixBytes = 35; // after xa::kMarkerPictureEnd

// The bytes of a video sector's payload that belong to the picture packet: only the first 2,048
// payload bytes count; after a 0xF1 the piece starts at byte 1, after a 0xF2 at byte 35 (nothing
// if the payload is shorter); any other first byte, or an empty payload, contributes nothing.
inline std::span<const std::uint8_t> picture_piece(std::span<const std::uint8_t> payload)
{
    const auto considered =
        payload.first(payload.size() < kConsideredPayloadBytes ? payload.size() : kConsideredPayloadBytes);
    if (considered.empty()) {
        return {};
    }
    if (considered[0] == xa::kMarkerPictureData) {
        return considered.subspan(kPiecePrefixBytes);
    }
    if (considered[0] == xa::kMarkerPictureEnd && considered.size() >= kLastPiecePrefixBytes) {
        return considered.subspan(kLastPiecePrefixBytes);
    }
    return {};
}

} // namespace marvex
