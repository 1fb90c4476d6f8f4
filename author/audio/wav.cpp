#include "author/audio/wav.hpp"

#include "author/io/files.hpp"
#include "core/common/path_names.hpp"

#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace marvex::author {
namespace {

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Writes little-endian fields into a buffer sized up front.
class LeWriter {
public:
    explicit LeWriter(std::size_t size) : m_bytes(size) {}
    void put16(std::uint32_t v)
    {
        m_bytes[m_at++] = static_cast<std::uint8_t>(v);
        m_bytes[m_at++] = static_cast<std::uint8_t>(v >> 8);
    }
    void put32(std::uint32_t v)
    {
        put16(v & 0xFFFF);
        put16(v >> 16);
    }
    void tag(const char* four)
    {
        for (int i = 0; i < 4; ++i) {
            m_bytes[m_at++] = static_cast<std::uint8_t>(four[i]);
        }
    }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

} // namespace

Result<PcmAudio, std::string> parse_wav(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(std::string("not a RIFF WAVE file"));
    }
    PcmAudio audio;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) {
            return fail(fmt::format("chunk at byte {} runs past the end of the file", at));
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const std::uint16_t format = le16(bytes.data() + body);
            audio.channels = le16(bytes.data() + body + 2);
            audio.rate = static_cast<int>(le32(bytes.data() + body + 4));
            const std::uint16_t bits = le16(bytes.data() + body + 14);
            if ((format != 1 && format != 0xFFFE) || bits != 16 || audio.channels < 1 || audio.channels > 2 ||
                audio.rate <= 0) {
                return fail(fmt::format("unsupported sound format {} ({} channels, {} bits): 16-bit PCM, mono or "
                                        "stereo, is needed",
                                        format, audio.channels, bits));
            }
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) {
                return fail(std::string("data chunk before the fmt chunk"));
            }
            audio.samples.resize(size / 2);
            for (std::size_t i = 0; i < audio.samples.size(); ++i) {
                audio.samples[i] = static_cast<std::int16_t>(le16(bytes.data() + body + 2 * i));
            }
            audio.samples.resize(audio.frames() * static_cast<std::size_t>(audio.channels));
            return audio;
        }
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
    const auto block = static_cast<std::uint32_t>(audio.channels * 2);
    LeWriter out(44 + static_cast<std::size_t>(data_bytes));
    out.tag("RIFF");
    out.put32(36 + data_bytes);
    out.tag("WAVE");
    out.tag("fmt ");
    out.put32(16);
    out.put16(1);
    out.put16(static_cast<std::uint32_t>(audio.channels));
    out.put32(static_cast<std::uint32_t>(audio.rate));
    out.put32(static_cast<std::uint32_t>(audio.rate) * block);
    out.put16(block);
    out.put16(16);
    out.tag("data");
    out.put32(data_bytes);
    for (std::int16_t s : audio.samples) {
        out.put16(static_cast<std::uint16_t>(s));
    }
    return out.take();
}

} // namespace marvex::author
