/*
 * Turns RIFF WAVE bytes into PcmAudio and back. parse_wav walks the chunks in memory, read_wav
 * adds file access and puts the path in front of parse errors, and wav_bytes writes a header
 * followed by little-endian samples.
 */
#include "author/audio/wav.hpp"

#include "author/io/files.hpp"
#include "core/audio/wav_header.hpp"
#include "core/common/byte_order.hpp"
#include "core/common/path_names.hpp"

#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace marvex::author {

Result<PcmAudio, std::string> parse_wav(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(std::string("not a RIFF WAVE file"));
    }
    PcmAudio audio;
    bool have_format = false;
    std::size_t at = 12;
    // Goes on only while a whole 8-byte chunk header (four-byte name, 32-bit size) is left; chunks
    // other than fmt and data are skipped.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = load_le32(chunk + 4);
        const std::size_t body = at + 8;
        // Compared with the bytes that remain, which cannot underflow because the loop condition
        // keeps body within the file.
        if (size > bytes.size() - body) {
            return fail(fmt::format("chunk at byte {} runs past the end of the file", at));
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const std::uint16_t format = load_le16(bytes.data() + body);
            audio.channels = load_le16(bytes.data() + body + 2);
            audio.rate = static_cast<int>(load_le32(bytes.data() + body + 4));
            const std::uint16_t bits = load_le16(bytes.data() + body + 14);
            if ((format != 1 && format != 0xFFFE) || bits != 16 || audio.channels < 1 || audio.channels > 2 ||
                audio.rate <= 0) {
                return fail(fmt::format("unsupported sound format {} ({} channels, {} bits): 16-bit PCM, mono or "
                                        "stereo, is needed",
                                        format, audio.channels, bits));
            }
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The channel count from the fmt chunk is needed to cut the data into frames, so the
            // order matters.
            if (!have_format) {
                return fail(std::string("data chunk before the fmt chunk"));
            }
            // An odd trailing byte is dropped by the division.
            audio.samples.resize(size / 2);
            for (std::size_t i = 0; i < audio.samples.size(); ++i) {
                audio.samples[i] = static_cast<std::int16_t>(load_le16(bytes.data() + body + 2 * i));
            }
            // Cuts an incomplete last frame: 10 data bytes in stereo give 5 samples, of which 4
            // (two frames) stay. The first data chunk ends the parse, so later chunks are not
            // looked at.
            audio.samples.resize(audio.frames() * static_cast<std::size_t>(audio.channels));
            return audio;
        }
        // RIFF chunks are padded to an even length and the size leaves the pad out: a 5-byte body
        // moves 6 bytes on.
        at = body + size + (size & 1);
    }
    return fail(std::string("no data chunk"));
}

Result<PcmAudio, std::string> read_wav(const std::filesystem::path& path)
{
    auto bytes = read_file(path);
    if (!bytes) {
        return fail(bytes.error());
    }
    auto audio = parse_wav(*bytes);
    if (!audio) {
        return fail(fmt::format("{}: {}", display_path(path), audio.error()));
    }
    return audio;
}

std::vector<std::uint8_t> wav_bytes(const PcmAudio& audio)
{
    const auto data_bytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
    const auto header = pcm16_wav_header(static_cast<std::uint32_t>(audio.rate),
                                         static_cast<std::uint16_t>(audio.channels), data_bytes);
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.reserve(header.size() + data_bytes);
    for (std::int16_t s : audio.samples) {
        // The cast keeps the bit pattern, so negative samples are stored in two's complement.
        append_le(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

} // namespace marvex::author
