#pragma once
// The header of a 16-bit PCM RIFF/WAVE file, as the exports and the authoring tool write it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace marvex {

// "RIFF", the plain PCM format chunk (tag 1, 16 bytes), then the data chunk's own header: every
// reader takes this form, and two channels are front left and right by convention.
inline constexpr std::size_t kWavHeaderBytes = 44;

// The RIFF size field is 32 bits and counts everything after itself.
inline constexpr std::uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

// The header of a file of `data_bytes` of 16-bit samples, `channels` interleaved at `rate` a second.
// With no data size (a file written to a pipe or a device, whose header cannot be set when it is
// finished) both sizes say "unknown" (0xFFFFFFFF), as streaming writers do, and readers take the data
// to the end of the stream.
std::array<std::uint8_t, kWavHeaderBytes> pcm16_wav_header(std::uint32_t rate, std::uint16_t channels,
                                                           std::optional<std::uint32_t> data_bytes);

} // namespace marvex
