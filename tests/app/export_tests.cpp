// The WAV and Y4M exports: exact file layout, sizes set at the end, nothing left behind on failure.
#include "app/files/exports.hpp"
#include "core/video/colour.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace marvex {
namespace {

// Builds the value byte by byte, so the result does not depend on the host's byte order. Each byte
// is widened before its shift, which keeps a top byte of 0x80 or more out of an int's sign bit.
// Nothing checks bounds here: at + 3 must lie inside b, which the callers ensure by asserting the
// file size first.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(WavExport, HeaderSizesAndSamplesInOrder)
{
    test::TempDir dir;
    const auto path = dir / "out.wav";
    auto wav = WavExport::create(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_FALSE(std::filesystem::exists(path)); // only the temporary file exists while writing
    const std::vector<std::int16_t> first{1, -1, 32767, -32768};
    const std::vector<std::int16_t> second{0x1234, -2};
    ASSERT_TRUE(wav->append(first).has_value());
    // An empty append must succeed and add nothing to the sizes or the data.
    ASSERT_TRUE(wav->append({}).has_value());
    ASSERT_TRUE(wav->append(second).has_value());
    ASSERT_TRUE(wav->finish().has_value());

    const auto bytes = test::read_file(path);
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own 8-byte chunk header: 56 bytes of file minus 8 is 48.
    EXPECT_EQ(le32(bytes, 4), 36u + 12u);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(bytes, 16), 16u);            // format chunk size
    // Two 16-bit fields are read as one word with the first in the low half: format 1, then 2
    // channels.
    EXPECT_EQ(le32(bytes, 20), 1u | 2u << 16);  // plain PCM, two channels
    EXPECT_EQ(le32(bytes, 24), 44100u);         // sample rate
    EXPECT_EQ(le32(bytes, 28), 44100u * 4);     // byte rate
    EXPECT_EQ(le32(bytes, 32), 4u | 16u << 16); // block align, bits per sample
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    EXPECT_EQ(le32(bytes, 40), 12u);
    const std::vector<std::uint8_t> data(bytes.begin() + 44, bytes.end());
    // Samples are stored low byte first: -32768 is 0x8000 and becomes 00 80.
    EXPECT_EQ(data,
              (std::vector<std::uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0xFE, 0xFF}));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav.partial"));
}

// A host frame's samples, then the silence that keeps the sound in step with the pictures: here the
// 0.2 s allowance runs out after the seventh host frame (20,580 values of pictures, 4 of sound).
TEST(RunExports, WavGetsSilenceWhereTheSoundFallsBehind)
{
    test::TempDir dir;
    const auto path = dir / "out.wav";
    auto exports = RunExports::open(path, std::nullopt);
    ASSERT_TRUE(exports.has_value());
    const FrameBuffer fb;
    const std::vector<std::vector<std::int16_t>> frames = {{1, 2, 3, 4}, {}, {}, {}, {}, {}, {}, {5, -6}, {}};
    // Stereo at 44,100 Hz and 30 host frames a second is 2,940 values per host frame. After six,
    // the pictures stand at 17,640 and the sound lags by 17,636, just inside the 17,640 values of
    // 0.2 s. The seventh makes the lag 20,576, so silence fills the file up to 20,580. The eighth
    // adds its two samples, and the lag is again too small for silence.
    const std::vector<std::uint64_t> held_after = {4, 4, 4, 4, 4, 4, 20580, 20582, 20582};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(exports->add_host_frame(fb, frames[i]).has_value());
        EXPECT_EQ(exports->wav_values(), held_after[i]) << "host frame " << i;
    }
    ASSERT_TRUE(exports->finish().has_value());

    const auto bytes = test::read_file(path);
    ASSERT_EQ(bytes.size(), 44u + 2 * 20582u);
    EXPECT_EQ(le32(bytes, 40), 2 * 20582u);
    std::vector<std::int16_t> values;
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        // The cast restores the sign: -6 is stored as FA FF, which is 65530 as an int.
        values.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    std::vector<std::int16_t> expected{1, 2, 3, 4};
    expected.resize(20580, 0);
    expected.push_back(5);
    expected.push_back(-6);
    EXPECT_EQ(values, expected);
}

TEST(WavExport, UnfinishedExportLeavesNoFile)
{
    test::TempDir dir;
    {
        // The export goes out of scope without finish(), so its destructor has to remove what was
        // written.
        auto wav = WavExport::create(dir / "out.wav");
        ASSERT_TRUE(wav.has_value());
        ASSERT_TRUE(wav->append(std::vector<std::int16_t>{1, 2}).has_value());
    }
    // Checking the whole folder also catches a leftover temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WavExport, UncreatableFileNamesThePath)
{
    test::TempDir dir;
    // The parent folder does not exist, so opening the file fails whatever the user's rights are.
    const auto path = dir / "missing" / "out.wav";
    auto wav = WavExport::create(path);
    ASSERT_FALSE(wav.has_value());
    EXPECT_NE(wav.error().message.find(path.string()), std::string::npos) << wav.error().message;
    EXPECT_NE(wav.error().message.find("No such file or directory"), std::string::npos);
}

TEST(Y4mExport, ColourConversionIsFullRangeBt601)
{
    struct Case {
        std::uint32_t rgb;
        Ycc ycc;
    };
    // Pure red shows the rounding and the clamp: Y is 0.299 * 255 = 76.2, Cb is 128 - 43.0 = 85,
    // and Cr would be 255.5, held at 255.
    const std::vector<Case> cases = {
        {0x000000, {0, 128, 128}}, {0xFFFFFF, {255, 128, 128}}, {0xFF0000, {76, 85, 255}},
        {0x00FF00, {150, 44, 21}}, {0x0000FF, {29, 255, 107}},  {0x808080, {128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        const Ycc got = rgb_to_ycc(c.rgb);
        EXPECT_EQ(got.y, c.ycc.y);
        EXPECT_EQ(got.cb, c.ycc.cb);
        EXPECT_EQ(got.cr, c.ycc.cr);
    }
}

TEST(Y4mExport, HeaderAndOneFramePerCall)
{
    test::TempDir dir;
    const auto path = dir / "out.y4m";
    auto y4m = Y4mExport::create(path);
    ASSERT_TRUE(y4m.has_value());
    FrameBuffer fb;
    fb.pixels[0] = 0xFF0000;
    ASSERT_TRUE(y4m->append(fb).has_value());
    fb.pixels[0] = 0x000000;
    ASSERT_TRUE(y4m->append(fb).has_value());
    ASSERT_TRUE(y4m->finish().has_value());

    const auto bytes = test::read_file(path);
    const std::string header = "YUV4MPEG2 W248 H216 F30:1 Ip A36:31 C444 XCOLORRANGE=FULL\n";
    // Six bytes of "FRAME\n", then three full-size planes, because C444 does not subsample chroma:
    // 6 + 160,704 bytes.
    const std::size_t frame = 6 + 3 * 248 * 216;
    ASSERT_EQ(bytes.size(), header.size() + 2 * frame);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);
    const std::size_t f0 = header.size();
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(f0), bytes.begin() + static_cast<long>(f0 + 6)), "FRAME\n");
    // Pixel 0 is the first byte of each plane, so its three components lie one plane of 248 * 216
    // bytes apart.
    EXPECT_EQ(bytes[f0 + 6], 76);                  // Y of the red pixel
    EXPECT_EQ(bytes[f0 + 6 + 248 * 216], 85);      // its Cb
    EXPECT_EQ(bytes[f0 + 6 + 2 * 248 * 216], 255); // its Cr
    EXPECT_EQ(bytes[f0 + frame + 6], 0);           // the second frame's black pixel
}

} // namespace
} // namespace marvex
