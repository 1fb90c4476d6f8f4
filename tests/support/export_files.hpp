#pragma once
// Reading back the files of the WAV and Y4M exports.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace marvex::test {

// The sample values (both channels) of an exported WAV: everything after its 44-byte header.
std::vector<std::int16_t> read_wav_values(const std::filesystem::path& path);

// The number of pictures in an exported 248 x 216 4:4:4 Y4M; none when the size does not fit a
// whole number of them after the header.
std::optional<std::uint64_t> y4m_picture_count(const std::filesystem::path& path);

} // namespace marvex::test
