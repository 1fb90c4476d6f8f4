#pragma once
#include "author/audio/pcm.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marvex::author {

// A sound file read as 16-bit PCM at its own rate, mono or stereo, and what was done to it on the
// way that the user should hear about (more channels mixed down to two).
struct SoundFile {
    PcmAudio audio;
    std::vector<std::string> warnings;
};

// Reads a RIFF WAVE file: integer PCM of 8, 16, 24 or 32 bits or float of 32 or 64 bits, plain or
// WAVE_FORMAT_EXTENSIBLE, at any rate from 1,000 to 768,000 Hz. Mono and stereo stay as they are;
// more channels are mixed down to stereo by their speaker positions. A data chunk whose size is a
// streaming writer's placeholder (0, 0xFFFFFFFF, 0x7FFFF000) runs to the end of the file.
Result<SoundFile, std::string> read_wav(const std::filesystem::path& path);
Result<SoundFile, std::string> parse_wav(std::span<const std::uint8_t> bytes);

// The bytes of a 16-bit PCM RIFF WAVE file.
std::vector<std::uint8_t> wav_bytes(const PcmAudio& audio);

} // namespace marvex::author
