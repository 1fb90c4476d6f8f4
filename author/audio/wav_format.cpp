/*
 * Decodes the body of a WAV format chunk into a WavFormat, or refuses it with a sentence naming
 * what was found. An extensible chunk is first reduced to the plain tag inside its sub-format, so
 * one set of checks serves both shapes. Those checks go from sample form to channel count, rate
 * and block size, and the sample conversion relies on them: it divides by the block size and steps
 * through a frame by the bit count. Refusals and describe() share the same wording helpers.
 */
#include "author/audio/wav_format.hpp"

#include "core/audio/wav_header.hpp"
#include "core/common/byte_order.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

namespace marvex::author {
namespace {

constexpr const char* kReadForms = "PCM of 8, 16, 24 or 32 bits, or float of 32 or 64 bits, is read";

// Names of the format tags people meet that are not read.
constexpr std::array<std::pair<std::uint16_t, const char*>, 9> kOtherFormats{{
    {0x0002, "Microsoft ADPCM"},
    {0x0006, "A-law"},
    {0x0007, "mu-law"},
    {0x0011, "IMA ADPCM"},
    {0x0031, "GSM 6.10"},
    {0x0050, "MPEG audio"},
    {0x0055, "MP3"},
    {0x2000, "AC-3"},
    {0xF1AC, "FLAC"},
}};

std::string channel_words(int channels)
{
    return channels == 1 ? "mono" : (channels == 2 ? "stereo" : fmt::format("{} channels", channels));
}

std::string tag_words(std::uint16_t tag, int bits)
{
    if (tag == kWavFormatPcm) {
        return fmt::format("{}-bit PCM", bits);
    }
    if (tag == kWavFormatFloat) {
        return fmt::format("{}-bit float", bits);
    }
    const auto known = std::find_if(kOtherFormats.begin(), kOtherFormats.end(),
                                    [tag](const auto& entry) { return entry.first == tag; });
    // The width of 6 includes the "0x", so tag 0x42 reads "format tag 0x0042".
    return known != kOtherFormats.end() ? std::string(known->second) : fmt::format("format tag {:#06x}", tag);
}

// False for any tag other than PCM and float, so this also decides which tags are accepted.
bool sample_size_read(std::uint16_t tag, int bits)
{
    if (tag == kWavFormatPcm) {
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }
    return tag == kWavFormatFloat && (bits == 32 || bits == 64);
}

// The tag an extensible chunk's sub-format names, when it is a standard GUID.
Result<std::uint16_t, std::string> extensible_tag(std::span<const std::uint8_t> body, int channels)
{
    // The length is tested first because the second test reads inside the extension. A chunk that
    // is long enough but declares an extension under 22 bytes is refused as well.
    if (body.size() < kFmtExtensibleBytes || load_le16(body.data() + kFmtExtensionSize) < 22) {
        return fail(fmt::format("extensible format, {}: the format chunk is too short for its extension",
                                channel_words(channels)));
    }
    // The sub-format's first two bytes hold the tag, so the comparison with the fixed remainder
    // starts after them.
    if (!std::equal(kWavSubFormatTail.begin(), kWavSubFormatTail.end(), body.begin() + kFmtSubFormat + 2)) {
        return fail(
            fmt::format("extensible format with an unknown sub-format, {}: {}", channel_words(channels), kReadForms));
    }
    return load_le16(body.data() + kFmtSubFormat);
}

} // namespace

Result<WavFormat, std::string> parse_wav_format(std::span<const std::uint8_t> body)
{
    // The plain fields below are read at fixed offsets without further tests, so this must come
    // first.
    if (body.size() < kFmtPlainBytes) {
        return fail(fmt::format("the format chunk is {} bytes long, less than the {} every format chunk has",
                                body.size(), kFmtPlainBytes));
    }
    WavFormat format;
    std::uint16_t tag = load_le16(body.data() + kFmtTag);
    format.channels = load_le16(body.data() + kFmtChannels);
    const std::uint32_t rate = load_le32(body.data() + kFmtRate);
    format.block_bytes = load_le16(body.data() + kFmtBlockAlign);
    format.bits = load_le16(body.data() + kFmtBitsPerSample);
    if (tag == kWavFormatExtensible) {
        auto sub = extensible_tag(body, format.channels);
        if (!sub) {
            return fail(sub.error());
        }
        // From here on the sub-format's tag stands in for the extensible one. The mask is read
        // only now, after extensible_tag has checked the length; a plain chunk leaves it at 0.
        tag = *sub;
        format.channel_mask = load_le32(body.data() + kFmtChannelMask);
    }
    // Built before the checks because the refusals below begin with it, so it may describe an
    // impossible form such as "16-bit PCM, 0 channels".
    const std::string words = fmt::format("{}, {}", tag_words(tag, format.bits), channel_words(format.channels));
    if (!sample_size_read(tag, format.bits)) {
        return fail(fmt::format("{}: not read ({})", words, kReadForms));
    }
    format.kind = tag == kWavFormatFloat ? SampleKind::Float : SampleKind::Pcm;
    if (format.channels < 1 || format.channels > kMaxWavChannels) {
        return fail(fmt::format("{}: 1 to {} channels are read", words, kMaxWavChannels));
    }
    // Compared while still unsigned, so a value too large for int is refused before the cast.
    if (rate < kMinWavRate || rate > kMaxWavRate) {
        return fail(fmt::format("{}, {} Hz: rates of {} to {} Hz are read", words, rate, kMinWavRate, kMaxWavRate));
    }
    format.rate = static_cast<int>(rate);
    // The accepted bit counts are multiples of 8, so the division is exact: 24-bit stereo gives 2
    // * 24 / 8 = 6 bytes. With at least one channel, a block size that passes is never zero.
    const auto frame = static_cast<std::size_t>(format.channels * format.bits / 8);
    if (format.block_bytes != frame) {
        return fail(fmt::format("{}: the block size is {} bytes, not the {} bytes of one frame", words,
                                format.block_bytes, frame));
    }
    return format;
}

std::string describe(const WavFormat& format)
{
    // The kind is turned back into a plain tag, so an extensible file is described in the same
    // words as a plain one.
    return fmt::format("{}, {}, {} Hz",
                       tag_words(format.kind == SampleKind::Float ? kWavFormatFloat : kWavFormatPcm, format.bits),
                       channel_words(format.channels), format.rate);
}

} // namespace marvex::author
