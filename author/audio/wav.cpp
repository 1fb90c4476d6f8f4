/*
 * Turns RIFF WAVE bytes into 16-bit sound, and such sound back into bytes. Reading checks the
 * outer header, walks the chunks until it has a format and the data behind it, then has
 * wav_samples convert that data. During the walk the data is only a view into the caller's bytes,
 * which must stay alive until the conversion is done. Failures travel as text, and the reader that
 * takes a path puts the file's name in front of what the parser says.
 */
#include "author/audio/wav.hpp"

#include "author/audio/wav_format.hpp"
#include "author/audio/wav_samples.hpp"
#include "author/io/files.hpp"
#include "core/audio/wav_header.hpp"
#include "core/common/byte_order.hpp"
#include "core/common/path_names.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <fmt/format.h>

namespace marvex::author {
namespace {

// A chunk's name as text: its four characters when they are printable, else their byte values.
std::string chunk_name(const std::uint8_t* name)
{
    if (std::all_of(name, name + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; })) {
        return fmt::format("\"{}\"", std::string(name, name + 4));
    }
    return fmt::format("{:02x} {:02x} {:02x} {:02x}", name[0], name[1], name[2], name[3]);
}

bool is_streamed_size(std::uint32_t size)
{
    return std::find(kWavStreamedSizes.begin(), kWavStreamedSizes.end(), size) != kWavStreamedSizes.end();
}

// A successful walk has `format` set, which is why parse_wav dereferences it without a test.
struct Chunks {
    std::optional<WavFormat> format;
    std::span<const std::uint8_t> data;
};

// Walks the chunks up to the data chunk (which must follow the format chunk).
Result<Chunks, std::string> walk_chunks(std::span<const std::uint8_t> bytes)
{
    Chunks chunks;
    std::size_t at = kRiffHeaderBytes;
    // `at` must not pass the end here, or the unsigned subtraction would wrap to a huge count.
    // parse_wav's length check covers the first pass, the test at the bottom of the loop the later
    // ones.
    while (bytes.size() - at >= kChunkHeaderBytes) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t declared = load_le32(chunk + 4);
        const std::size_t body = at + kChunkHeaderBytes;
        const std::size_t left = bytes.size() - body;
        const bool is_data = std::memcmp(chunk, "data", 4) == 0;
        std::size_t size = declared;
        // Zero counts as a placeholder whatever follows. The other values do so only when they
        // exceed what is left, so a file that really holds that much keeps its declared size.
        if (is_data && (declared == 0 || (declared > left && is_streamed_size(declared)))) {
            size = left; // a streaming writer's placeholder: the data runs to the end of the file
        } else if (declared > left) {
            return fail(fmt::format("the {} chunk at byte {} says it holds {} bytes, but the file ends {} bytes "
                                    "later: the file is cut short",
                                    chunk_name(chunk), at, declared, left));
        }
        const auto contents = bytes.subspan(body, size);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            auto format = parse_wav_format(contents);
            if (!format) {
                return fail(format.error());
            }
            // A second format chunk ahead of the data replaces the first.
            chunks.format = *format;
        } else if (is_data) {
            if (!chunks.format) {
                return fail(std::string("the data chunk comes before the format chunk (\"fmt \")"));
            }
            chunks.data = contents;
            return chunks;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a body at 20
        // with 5 bytes puts the next chunk at 26.
        at = body + size + (size & 1);
        // When the last chunk is odd and its pad byte is absent, `at` lands one past the end.
        if (at > bytes.size()) {
            break;
        }
    }
    return fail(std::string(chunks.format ? "no data chunk" : "no format chunk (\"fmt \") and no data chunk"));
}

} // namespace

Result<SoundFile, std::string> parse_wav(std::span<const std::uint8_t> bytes)
{
    // The size field in bytes 4 to 7 is not compared with the real length, so a wrong one does not
    // stop the reading.
    if (bytes.size() < kRiffHeaderBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(std::string("not a WAV file (RIFF WAVE)"));
    }
    auto chunks = walk_chunks(bytes);
    if (!chunks) {
        return fail(chunks.error());
    }
    const WavFormat& format = *chunks->format;
    SoundFile sound{wav_samples(chunks->data, format), {}};
    if (format.channels > 2) {
        sound.warnings.push_back(fmt::format("{}: mixed down to stereo", describe(format)));
    }
    return sound;
}

Result<SoundFile, std::string> read_wav(const std::filesystem::path& path)
{
    auto bytes = read_file(path);
    if (!bytes) {
        return fail(bytes.error());
    }
    auto sound = parse_wav(*bytes);
    if (!sound) {
        return fail(fmt::format("{}: {}", display_path(path), sound.error()));
    }
    for (std::string& warning : sound->warnings) {
        warning = fmt::format("{}: {}", display_path(path), warning);
    }
    return sound;
}

std::vector<std::uint8_t> wav_bytes(const PcmAudio& audio)
{
    const auto data_bytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
    const auto header = pcm16_wav_header(static_cast<std::uint32_t>(audio.rate),
                                         static_cast<std::uint16_t>(audio.channels), data_bytes);
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.reserve(header.size() + data_bytes);
    for (std::int16_t s : audio.samples) {
        // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
        append_le(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

} // namespace marvex::author
