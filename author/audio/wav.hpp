#pragma once
#include "author/audio/pcm.hpp"
#include "core/common/result.hpp"

#include <filesystem>
#include <string>

namespace marvex::author {

// Reads a RIFF WAVE file of 16-bit PCM (1 or 2 channels, any rate).
Result<PcmAudio, std::string> read_wav(const std::filesystem::path& path);
Result<PcmAudio, std::string> parse_wav(const std::vector<std::uint8_t>& bytes);

// The bytes of a 16-bit PCM RIFF WAVE file.
std::vector<std::uint8_t> wav_bytes(const PcmAudio& audio);

} // namespace marvex::author
