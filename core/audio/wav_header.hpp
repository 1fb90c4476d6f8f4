#pragma once
// The RIFF/WAVE layout: the fields of the format chunk and their codes, which the authoring tool
// reads, and the header of a 16-bit PCM file, which the exports and the authoring tool write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace marvex {

// A file is "RIFF", a 32-bit size, "WAVE", then chunks: a 4-byte name, a 32-bit little-endian
// size, the body, and a pad byte when the size is odd.
inline constexpr std::size_t kRiffHeaderBytes = 12;
inline constexpr std::size_t kChunkHeaderBytes = 8;

// Byte offsets in the format chunk's body ("fmt "). The first 16 bytes are in every format chunk;
// WAVE_FORMAT_EXTENSIBLE adds an extension of at least 22 bytes after its 16-bit size.
inline constexpr std::size_t kFmtTag = 0;
inline constexpr std::size_t kFmtChannels = 2;
inline constexpr std::size_t kFmtRate = 4;
inline constexpr std::size_t kFmtByteRate = 8;
inline constexpr std::size_t kFmtBlockAlign = 12;
inline constexpr std::size_t kFmtBitsPerSample = 14;
inline constexpr std::size_t kFmtPlainBytes = 16;
inline constexpr std::size_t kFmtExtensionSize = 16;
inline constexpr std::size_t kFmtValidBits = 18;
inline constexpr std::size_t kFmtChannelMask = 20;
inline constexpr std::size_t kFmtSubFormat = 24; // a GUID whose first two bytes are a format tag
inline constexpr std::size_t kFmtExtensibleBytes = 40;

// Format tags.
inline constexpr std::uint16_t kWavFormatPcm = 1;
inline constexpr std::uint16_t kWavFormatFloat = 3;
inline constexpr std::uint16_t kWavFormatExtensible = 0xFFFE;

// The last 14 bytes of every standard sub-format GUID (KSDATAFORMAT_SUBTYPE_PCM and the rest).
inline constexpr std::array<std::uint8_t, 14> kWavSubFormatTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The size a writer that cannot go back (a pipe) leaves in the header: "unknown", the data runs to
// the end of the stream. 0xFFFFFFFF is the usual one; 0 and 0x7FFFF000 are written too.
inline constexpr std::uint32_t kWavUnknownSize = 0xFFFFFFFF;
inline constexpr std::array<std::uint32_t, 3> kWavStreamedSizes{kWavUnknownSize, 0, 0x7FFFF000};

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
