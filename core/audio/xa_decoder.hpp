#pragma once
#include "core/audio/xa_resample.hpp"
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

// Decodes the 18 sound groups of an XA ADPCM payload into `work` and returns the number of
// samples per channel (4,032 mono, 2,016 stereo); 0 when the payload is shorter than 2,304 bytes.
std::size_t decode_xa_adpcm(std::span<const std::uint8_t> payload, bool stereo, AdpcmHistory& history,
                            XaWorkBuffers& work);

// Decodes one XA ADPCM sector (the first 2,304 payload bytes; `payload` must hold at least that
// many) with the coding byte's mono/stereo and rate bits, resamples it to 44,100 Hz and appends
// stereo-interleaved 16-bit pairs to `out`.
void decode_xa_sector(std::span<const std::uint8_t> payload, std::uint8_t coding, AdpcmHistory& history,
                      std::vector<std::int16_t>& out);

} // namespace marvex
