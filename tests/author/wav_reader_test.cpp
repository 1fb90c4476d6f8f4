// WAV files as people have them: each sample format, plain and extensible, streamed ones whose
// sizes are placeholders, more channels mixed down, and damaged or foreign ones refused in words.
#include "author/audio/wav.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace marvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low `width` bytes of value, least significant first: put(out, 0xFFFE, 2) gives FE
// FF. Higher bits are dropped, so a negative number cast to 64 bits comes out as two's complement
// of that width. The width must not exceed 8, as a shift by 64 is undefined.
void put(Bytes& out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void put_text(Bytes& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

// The fields of a format chunk, as a test gives them.
struct Fmt {
    // Tests fill these fields by position, so their order matters: {1, 2, 22050, 12, 3} is PCM,
    // stereo, 22,050 Hz, 12 bits, block 3. The tag is ignored when extensible_tag is set.
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    int block = -1;              // -1: channels x bits / 8
    int extensible_tag = -1;     // >= 0: WAVE_FORMAT_EXTENSIBLE with this sub-format
    std::uint32_t mask = 0;      // the extensible chunk's speaker mask
    bool standard_guid = true;   // the sub-format GUID's standard tail
    std::size_t chunk_bytes = 0; // 0: what the fields need
};

Bytes fmt_chunk(const Fmt& f)
{
    Bytes body;
    const bool ext = f.extensible_tag >= 0;
    put(body, ext ? 0xFFFE : f.tag, 2);
    put(body, f.channels, 2);
    put(body, f.rate, 4);
    // -1 rather than 0 means computed, so a test can state a block size of 0. 16-bit stereo gives
    // 2 x 16 / 8 = 4.
    const int block = f.block >= 0 ? f.block : f.channels * f.bits / 8;
    put(body, static_cast<std::uint64_t>(f.rate) * block, 4);
    put(body, static_cast<std::uint64_t>(block), 2);
    put(body, f.bits, 2);
    // The extension is 22 bytes after its own size field: valid bits (2), speaker mask (4) and the
    // sub-format GUID (16), whose first two bytes carry the format tag. The body grows from 16 to
    // 40 bytes.
    if (ext) {
        put(body, 22, 2);
        put(body, f.bits, 2);
        put(body, f.mask, 4);
        put(body, static_cast<std::uint64_t>(f.extensible_tag), 2);
        const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail, tail + 14);
        if (!f.standard_guid) {
            // Only the GUID's last byte changes, so the tag inside it still reads as before and a
            // reader has to check the tail to notice.
            body.back() ^= 0xFF;
        }
    }
    // A smaller chunk_bytes cuts the body, a larger one pads it with zeros. The size field is
    // written afterwards, so it agrees with what is left: 40 extensible bytes cut to 30 are
    // declared as 30.
    body.resize(f.chunk_bytes ? f.chunk_bytes : body.size());
    Bytes chunk;
    put_text(chunk, "fmt ");
    put(chunk, body.size(), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// "RIFF", then the chunks given; a data chunk with `data_size` (default: its real size).
Bytes wav(const Fmt& f, const Bytes& data, std::optional<std::uint32_t> data_size = std::nullopt,
          const Bytes& before_data = {})
{
    Bytes out;
    put_text(out, "RIFF");
    put(out, 0xFFFFFFFF, 4); // the readers do not need it; streaming writers leave it unset
    put_text(out, "WAVE");
    const Bytes fmt = fmt_chunk(f);
    out.insert(out.end(), fmt.begin(), fmt.end());
    out.insert(out.end(), before_data.begin(), before_data.end());
    put_text(out, "data");
    // Only the size field follows data_size; the bytes written stay the same, so a file can claim
    // more or less than it holds. After a plain 16-byte format chunk the data chunk starts at byte
    // 12 + 8 + 16 = 36.
    put(out, data_size.value_or(static_cast<std::uint32_t>(data.size())), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Five samples per format: 0, +1/2, -1/2, the lowest value and the highest.
Bytes samples(int bits, bool is_float)
{
    Bytes out;
    if (is_float) {
        for (const double v : {0.0, 0.5, -0.5, -1.0, 1.0}) {
            if (bits == 32) {
                std::uint32_t word;
                const float f = static_cast<float>(v);
                std::memcpy(&word, &f, 4);
                put(out, word, 4);
            } else {
                std::uint64_t word;
                std::memcpy(&word, &v, 8);
                put(out, word, 8);
            }
        }
        return out;
    }
    if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128, so +1/2 is 128 + 64 = 192 and the lowest
        // value is 0.
        return {128, 192, 64, 0, 255};
    }
    // For 16 bits full is 32768 and the highest sample 32767. 64-bit arithmetic keeps 2^31 in
    // range for the 32-bit case.
    const std::int64_t full = std::int64_t{1} << (bits - 1);
    for (const std::int64_t v : {std::int64_t{0}, full / 2, -full / 2, -full, full - 1}) {
        put(out, static_cast<std::uint64_t>(v), bits / 8);
    }
    return out;
}

// What samples() should become at 16 bits. The last value tests the upper limit: float 1.0 scaled
// by 32768 would be one too many and must end at 32767 instead of wrapping. The 8-bit case has its
// own list, since (255 - 128) x 256 = 32512.
const std::vector<std::int16_t> kFive{0, 16384, -16384, -32768, 32767};

TEST(WavReader, EverySampleFormatPlainOrExtensible)
{
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::int16_t> expected;
    };
    // The size field says 3 while four bytes follow; a reader that skips only 3 would look for the
    // data chunk one byte too early.
    const Bytes odd_chunk = [] {
        Bytes b;
        put_text(b, "LIST");
        put(b, 3, 4);
        b.insert(b.end(), {'a', 'b', 'c', 0}); // three bytes and the pad byte
        return b;
    }();
    // Eleven bytes for 2-byte frames: the five whole samples must come through and the odd byte be
    // dropped without a warning.
    Bytes with_partial_frame = samples(16, false);
    with_partial_frame.push_back(0x7F);
    // An empty data_size means the real size. The three streamed cases hold ten bytes of sound
    // whatever the size field says, and the reader is expected to take them all.
    const std::vector<Case> cases = {
        {"8-bit PCM (unsigned)", wav({1, 1, 22050, 8}, samples(8, false)), {0, 16384, -16384, -32768, 32512}},
        {"16-bit PCM", wav({1, 1, 22050, 16}, samples(16, false)), kFive},
        {"24-bit PCM", wav({1, 1, 22050, 24}, samples(24, false)), kFive},
        {"32-bit PCM", wav({1, 1, 22050, 32}, samples(32, false)), kFive},
        {"32-bit float", wav({3, 1, 22050, 32}, samples(32, true)), kFive},
        {"64-bit float", wav({3, 1, 22050, 64}, samples(64, true)), kFive},
        {"extensible 24-bit PCM", wav({0, 1, 22050, 24, -1, 1, 0x4}, samples(24, false)), kFive},
        {"extensible 32-bit float", wav({0, 1, 22050, 32, -1, 3, 0x4}, samples(32, true)), kFive},
        {"a chunk of odd size before the data", wav({1, 1, 22050, 16}, samples(16, false), {}, odd_chunk), kFive},
        {"streamed: data size 0xFFFFFFFF", wav({}, samples(16, false), 0xFFFFFFFF), kFive},
        {"streamed: data size 0x7FFFF000", wav({}, samples(16, false), 0x7FFFF000), kFive},
        {"streamed: data size 0", wav({}, samples(16, false), 0), kFive},
        {"a partial frame at the end", wav({}, with_partial_frame), kFive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = author::parse_wav(c.file);
        ASSERT_TRUE(sound.has_value()) << sound.error();
        EXPECT_EQ(sound->audio.rate, 22050);
        EXPECT_EQ(sound->audio.channels, 1);
        EXPECT_EQ(sound->audio.samples, c.expected);
        EXPECT_TRUE(sound->warnings.empty());
    }
}

TEST(WavReader, StereoStaysAndMoreChannelsAreMixedDownToStereoWithAWarning)
{
    Bytes stereo;
    for (const std::int16_t v : {100, -200, 300, -400}) {
        put(stereo, static_cast<std::uint16_t>(v), 2);
    }
    auto two = author::parse_wav(wav({1, 2, 44100, 16}, stereo));
    ASSERT_TRUE(two.has_value()) << two.error();
    EXPECT_EQ(two->audio.channels, 2);
    EXPECT_EQ(two->audio.samples, (std::vector<std::int16_t>{100, -200, 300, -400}));
    EXPECT_TRUE(two->warnings.empty());

    // 5.1 in mask order (front left, front right, centre, low frequency, back left, back right):
    // each side is its front and back speakers and the centre at -3 dB, scaled by 1 / (2 + 0.707)
    // so that it cannot clip; the low-frequency channel is left out.
    Bytes surround;
    // Two frames. In the first each side is 16384 x (1 + 1 + 0.707) / 2.707 = 16384, which the
    // low-frequency channel at -32768 would spoil if it were mixed in. In the second only front
    // left sounds: 16384 / 2.707 gives 6052 on the left and 0 on the right.
    for (const std::int16_t v : {16384, 16384, 16384, -32768, 16384, 16384, 16384, 0, 0, 0, 0, 0}) {
        put(surround, static_cast<std::uint16_t>(v), 2);
    }
    // The same sound without a speaker mask and with mask 0x3F, the six lowest speaker bits: a
    // plain six-channel file is expected to be taken in that same order.
    for (const Bytes& file : {wav({1, 6, 48000, 16}, surround), wav({0, 6, 48000, 16, -1, 1, 0x3F}, surround)}) {
        auto six = author::parse_wav(file);
        ASSERT_TRUE(six.has_value()) << six.error();
        EXPECT_EQ(six->audio.channels, 2);
        EXPECT_EQ(six->audio.samples, (std::vector<std::int16_t>{16384, 16384, 6052, 0}));
        EXPECT_EQ(six->warnings, std::vector<std::string>{"16-bit PCM, 6 channels, 48000 Hz: mixed down to stereo"});
    }
}

TEST(WavReader, DamagedAndForeignFilesAreRefusedInWords)
{
    const Bytes some = samples(16, false);
    const Bytes data_first = [&] {
        Bytes b;
        put_text(b, "RIFF");
        put(b, 0, 4);
        put_text(b, "WAVEdata");
        put(b, 2, 4);
        put(b, 0, 2);
        return b;
    }();
    // With no samples the file ends in the data chunk's 8-byte header, so cutting 8 bytes leaves a
    // file that stops after its format chunk.
    Bytes no_data = wav({}, {});
    no_data.resize(no_data.size() - 8);
    const char* kRead = "(PCM of 8, 16, 24 or 32 bits, or float of 32 or 64 bits, is read)";
    struct Case {
        const char* name;
        Bytes file;
        std::string error;
    };
    // 16-bit stereo needs frames of 2 x 2 = 4 bytes, so a stated block of 2 is refused. A data
    // size of 1000 with ten bytes present is an error, unlike the placeholder sizes accepted
    // above.
    const std::vector<Case> cases = {
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file (RIFF WAVE)"},
        {"A-law", wav({6, 1, 8000, 8}, some), std::string("A-law, mono: not read ") + kRead},
        {"IMA ADPCM", wav({0x11, 2, 22050, 4, 2048}, some), std::string("IMA ADPCM, stereo: not read ") + kRead},
        {"12-bit PCM", wav({1, 2, 22050, 12, 3}, some), std::string("12-bit PCM, stereo: not read ") + kRead},
        {"16-bit float", wav({3, 1, 22050, 16}, some), std::string("16-bit float, mono: not read ") + kRead},
        {"unknown tag", wav({0x1234, 1, 22050, 16}, some), std::string("format tag 0x1234, mono: not read ") + kRead},
        {"extensible, unknown GUID", wav({0, 2, 22050, 16, -1, 1, 3, false}, some),
         std::string("extensible format with an unknown sub-format, stereo: PCM of 8, 16, 24 or 32 bits, or float "
                     "of 32 or 64 bits, is read")},
        {"extensible, too short", wav({0, 1, 22050, 16, -1, 1, 4, true, 30}, some),
         "extensible format, mono: the format chunk is too short for its extension"},
        {"block size wrong", wav({1, 2, 22050, 16, 2}, some),
         "16-bit PCM, stereo: the block size is 2 bytes, not the 4 bytes of one frame"},
        {"rate too low", wav({1, 1, 500, 16}, some), "16-bit PCM, mono, 500 Hz: rates of 1000 to 768000 Hz are read"},
        {"no channels", wav({1, 0, 22050, 16, 0}, some), "16-bit PCM, 0 channels: 1 to 32 channels are read"},
        {"format chunk too short", wav({1, 1, 22050, 16, -1, -1, 0, true, 12}, some),
         "the format chunk is 12 bytes long, less than the 16 every format chunk has"},
        {"cut short", wav({}, some, 1000),
         "the \"data\" chunk at byte 36 says it holds 1000 bytes, but the file ends 10 bytes later: the file is cut "
         "short"},
        {"data before format", data_first, "the data chunk comes before the format chunk (\"fmt \")"},
        {"no data chunk", no_data, "no data chunk"},
        {"no chunks",
         {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "no format chunk (\"fmt \") and no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = author::parse_wav(c.file);
        ASSERT_FALSE(sound.has_value());
        // The whole text is compared, so rewording a message in the reader means changing it here
        // too.
        EXPECT_EQ(sound.error(), c.error);
    }
}

} // namespace
} // namespace marvex::test
