#pragma once
#include "author/audio/pcm.hpp"
#include "author/audio/wav_format.hpp"

#include <cstdint>
#include <span>

namespace marvex::author {

// The whole frames of `data` as 16-bit PCM: 8-bit samples lose their offset of 128, wider ones
// and float are rounded to 16 bits (float clipped to -1..1; 16-bit samples are kept as they are).
// More than two channels are mixed down to stereo: front, side and back speakers to their own side,
// centre ones to both at -3 dB, the low-frequency channel left out; each side is then scaled so
// that it cannot clip.
PcmAudio wav_samples(std::span<const std::uint8_t> data, const WavFormat& format);

} // namespace marvex::author
