#pragma once
#include "core/common/result.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace marvex::author {

enum class SampleKind : std::uint8_t { Pcm, Float };

// What a WAV file's format chunk says about its samples, once it is one that is read: integer PCM
// of 8 (unsigned), 16, 24 or 32 bits, or IEEE float of 32 or 64 bits, plain or
// WAVE_FORMAT_EXTENSIBLE; channels interleaved, each frame `block_bytes` long.
struct WavFormat {
    SampleKind kind = SampleKind::Pcm;
    int bits = 16;
    int channels = 1;
    int rate = 0;
    std::uint32_t channel_mask = 0; // speaker positions, bit 0 front left; 0 when not given
    std::size_t block_bytes = 2;
};

inline constexpr int kMinWavRate = 1000;
inline constexpr int kMaxWavRate = 768000;
inline constexpr int kMaxWavChannels = 32;

// The format chunk's body, read; a form that is not read is refused in words ("A-law, mono:
// ...", "12-bit PCM, stereo: ...").
Result<WavFormat, std::string> parse_wav_format(std::span<const std::uint8_t> body);

// The samples in words: "24-bit PCM, 5 channels, 48000 Hz".
std::string describe(const WavFormat& format);

} // namespace marvex::author
