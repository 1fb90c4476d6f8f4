#pragma once
#include "core/audio/xa_sound_group.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace marvex {

// Decoder history for channel 0 (left) and channel 1 (right); kept across sectors and jumps. A
// plain value: copying it saves the sound decoder's whole state.
struct AdpcmHistory {
    std::array<ChannelHistory, 2> channels{};
};

// Decodes one XA ADPCM sector (the first 2,304 payload bytes; `payload` must hold at least that
// many) with the coding byte's mono/stereo and rate bits, resamples it to 44,100 Hz and appends
// stereo-interleaved 16-bit pairs to `out`.
void decode_xa_sector(std::span<const std::uint8_t> payload, std::uint8_t coding, AdpcmHistory& history,
                      std::vector<std::int16_t>& out);

} // namespace marvex
