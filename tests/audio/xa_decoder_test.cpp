// XA ADPCM decoding and resampling, checked against values worked out by hand from the filter
// table, the nibble layout and the interpolation rule.
#include "core/audio/xa_decoder.hpp"
#include "core/audio/xa_resample.hpp"
#include "tests/support/disc_audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace marvex {
namespace {

using test::XaPayload;

struct Decoded {
    XaWorkBuffers work;
    std::size_t count = 0;
};

Decoded decode(const XaPayload& payload, bool stereo, AdpcmHistory& history)
{
    Decoded d;
    d.count = decode_xa_adpcm(payload.bytes(), stereo, history, d.work);
    return d;
}

struct KindCase {
    std::uint8_t coding;
    std::size_t decoded; // samples per channel
    std::size_t pairs;   // output pairs at 44,100 Hz
};

class XaKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(XaKinds, OutputCountsAndEndpoints)
{
    const KindCase k = GetParam();
    // Non-zero samples everywhere so that the endpoints are recognisable: range 12 is a shift of
    // 0, filter 0 has no prediction, so every sample is its nibble.
    XaPayload payload;
    payload.all_params(0, 12);
    for (std::size_t g = 0; g < 18; ++g) {
        for (std::size_t u = 0; u < 8; ++u) {
            for (std::size_t j = 0; j < 28; ++j) {
                payload.nibble(g, u, j, static_cast<int>((g + u + j) % 15) - 7);
            }
        }
    }
    AdpcmHistory h1;
    const Decoded d = decode(payload, (k.coding & 1) != 0, h1);
    ASSERT_EQ(d.count, k.decoded);

    AdpcmHistory h2;
    std::vector<std::int16_t> out;
    decode_xa_sector(payload.bytes(), k.coding, h2, out);
    ASSERT_EQ(out.size(), 2 * k.pairs);
    // p = 0: the first pair is the first decoded pair, uninterpolated.
    EXPECT_EQ(out[0], d.work.left[0]);
    EXPECT_EQ(out[1], d.work.right[0]);
    // The last output position falls past the last pair that can be interpolated: its sample is
    // taken unchanged.
    EXPECT_EQ(out[out.size() - 2], d.work.left[k.decoded - 1]);
    EXPECT_EQ(out[out.size() - 1], d.work.right[k.decoded - 1]);
    // Coding bits other than 0 and 2 change nothing (bit 4 would ask for 8-bit samples).
    AdpcmHistory h3;
    std::vector<std::int16_t> out_bit4;
    decode_xa_sector(payload.bytes(), static_cast<std::uint8_t>(k.coding | 0x10), h3, out_bit4);
    EXPECT_EQ(out_bit4, out);
}

INSTANTIATE_TEST_SUITE_P(FourKinds, XaKinds,
                         ::testing::Values(KindCase{test::kCodingMono37800, 4032, 4704},
                                           KindCase{test::kCodingMono18900, 4032, 9408},
                                           KindCase{test::kCodingStereo37800, 2016, 2352},
                                           KindCase{test::kCodingStereo18900, 2016, 4704}));

TEST(XaDecoder, ZeroPayloadGivesSilenceAndShortPayloadNothing)
{
    AdpcmHistory history;
    std::vector<std::int16_t> out;
    decode_xa_sector(std::vector<std::uint8_t>(2304, 0), 0x00, history, out);
    ASSERT_EQ(out.size(), 2u * 4704);
    for (std::int16_t s : out) {
        ASSERT_EQ(s, 0);
    }
    decode_xa_sector(std::vector<std::uint8_t>(2303, 0x77), 0x00, history, out);
    EXPECT_EQ(out.size(), 2u * 4704);
}

struct SampleCase {
    const char* name;
    std::uint8_t filter;
    std::uint8_t range;
    std::int32_t s1, s2; // channel 0 history before the unit
    int nibble;
    std::int16_t expected;
};

// One sample of unit 0 of group 0 (mono), from a chosen history.
TEST(XaDecoder, SingleSamplesWorkedByHand)
{
    const SampleCase cases[] = {
        {"shift 12 - range", 0, 8, 0, 0, 3, 3 << 4},
        {"range 12 is shift 0", 0, 12, 0, 0, -5, -5},
        {"range 13 unscaled", 0, 13, 0, 0, 5, 5},
        {"range 14 unscaled", 0, 14, 0, 0, -8, -8},
        {"range 15 unscaled", 0, 15, 0, 0, 7, 7},
        {"range 0 scales by 4096", 0, 0, 0, 0, -2, -8192},
        // (-60 + 32) / 64 truncates to 0, where flooring would give -1.
        {"filter 1 truncates toward zero", 1, 12, -1, 0, 0, 0},
        // (1000 x 60 + 32) / 64 = 60032 / 64 = 938.
        {"filter 1", 1, 12, 1000, 0, 1, 939},
        // (-1000 x 115 + 100 x -52 + 32) / 64 = -120168 / 64 = -1877.6 -> -1877.
        {"filter 2 negative", 2, 12, -1000, 100, 0, -1877},
        // (1000 x 98 + -500 x -55 + 32) / 64 = 125532 / 64 = 1961.4 -> 1961, plus 2 << 2.
        {"filter 3", 3, 10, 1000, -500, 2, 1969},
        // 7 << 12 + (32767 x 115 + 32) / 64 = 28672 + 58878: clamped.
        {"clamp high", 2, 0, 32767, 0, 7, 32767},
        // -8 << 12 + (-32768 x 115 + 32) / 64 = -32768 - 58879: clamped.
        {"clamp low", 2, 0, -32768, 0, -8, -32768},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        XaPayload payload;
        payload.param(0, 0, c.filter, c.range).nibble(0, 0, 0, c.nibble);
        AdpcmHistory history;
        history.channels[0] = {c.s1, c.s2};
        const Decoded d = decode(payload, false, history);
        EXPECT_EQ(d.work.left[0], c.expected);
        EXPECT_EQ(d.work.right[0], c.expected);
    }
}

TEST(XaDecoder, ParameterBitsSixAndSevenAreIgnored)
{
    XaPayload plain;
    plain.param(0, 0, 3, 10).nibble(0, 0, 0, 2);
    XaPayload marked = plain;
    marked.bytes()[0] |= 0xC0;
    AdpcmHistory h1;
    h1.channels[0] = {1000, -500};
    AdpcmHistory h2 = h1;
    EXPECT_EQ(decode(plain, false, h1).work.left[0], decode(marked, false, h2).work.left[0]);
}

// A unit's 28 samples: 48, then the filter-1 decay, checked with the running history.
TEST(XaDecoder, PredictionRunsThroughAUnitAndIntoTheNext)
{
    XaPayload payload;
    payload.param(0, 0, 1, 8).nibble(0, 0, 0, 3).nibble(0, 0, 1, -2);
    payload.param(0, 1, 1, 12);
    AdpcmHistory history;
    const Decoded d = decode(payload, false, history);
    // j = 0: 3 << 4 = 48. j = 1: -2 << 4 + (48 x 60 + 32) / 64 = -32 + 45 = 13.
    // j = 2: (13 x 60 + 32) / 64 = 812 / 64 = 12. j = 3: (12 x 60 + 32) / 64 = 11.
    EXPECT_EQ(d.work.left[0], 48);
    EXPECT_EQ(d.work.left[1], 13);
    EXPECT_EQ(d.work.left[2], 12);
    EXPECT_EQ(d.work.left[3], 11);
    // Unit 1 (position 28) continues from unit 0's last sample in the same channel.
    const std::int32_t last = d.work.left[27];
    EXPECT_EQ(d.work.left[28], (last * 60 + 32) / 64);
}

// Unit u's sample j is in byte 16 + 4j + u/2 (low nibble for even u); its parameter byte is
// u + (u AND 4); bytes 4-7 and 12-15 of a group are not read.
TEST(XaDecoder, UnitLayoutInMonoAndStereo)
{
    for (std::size_t unit = 0; unit < 8; ++unit) {
        SCOPED_TRACE(unit);
        XaPayload payload;
        // Noise in the unread parameter bytes of group 3.
        for (std::size_t b : {4, 5, 6, 7, 12, 13, 14, 15}) {
            payload.bytes()[128 * 3 + b] = 0x3C;
        }
        payload.param(3, unit, 0, 12).nibble(3, unit, 5, 6);
        payload.param(3, unit, 0, 12).nibble(3, unit, 27, -3);

        AdpcmHistory mono_history;
        const Decoded mono = decode(payload, false, mono_history);
        const std::size_t mono_pos = 224 * 3 + 28 * unit;
        for (std::size_t i = 0; i < mono.count; ++i) {
            const std::int16_t want = i == mono_pos + 5 ? 6 : i == mono_pos + 27 ? -3 : 0;
            ASSERT_EQ(mono.work.left[i], want) << i;
            ASSERT_EQ(mono.work.right[i], want) << i;
        }

        AdpcmHistory stereo_history;
        const Decoded stereo = decode(payload, true, stereo_history);
        const std::size_t stereo_pos = 112 * 3 + 28 * (unit / 2);
        const auto& hit = (unit & 1) ? stereo.work.right : stereo.work.left;
        const auto& quiet = (unit & 1) ? stereo.work.left : stereo.work.right;
        for (std::size_t i = 0; i < stereo.count; ++i) {
            const std::int16_t want = i == stereo_pos + 5 ? 6 : i == stereo_pos + 27 ? -3 : 0;
            ASSERT_EQ(hit[i], want) << i;
            ASSERT_EQ(quiet[i], 0) << i;
        }
    }
}

// Stereo A leaves both histories; mono M moves only channel 0; stereo B continues each channel
// from where it was left.
TEST(XaDecoder, HistoryAcrossMonoThenStereo)
{
    AdpcmHistory history;
    std::vector<std::int16_t> out;

    XaPayload a; // all filter 0, range 0: each sample is nibble << 12
    a.nibble(17, 6, 27, 1).nibble(17, 7, 27, 2);
    decode_xa_sector(a.bytes(), test::kCodingStereo37800, history, out);
    EXPECT_EQ(history.channels[0].s1, 4096);
    EXPECT_EQ(history.channels[1].s1, 8192);

    XaPayload m;
    m.nibble(17, 7, 26, -1).nibble(17, 7, 27, 3);
    decode_xa_sector(m.bytes(), test::kCodingMono37800, history, out);
    EXPECT_EQ(history.channels[0].s1, 12288);
    EXPECT_EQ(history.channels[0].s2, -4096);
    EXPECT_EQ(history.channels[1].s1, 8192); // untouched by mono

    XaPayload b;
    b.all_params(1, 0);
    const std::size_t before = out.size();
    decode_xa_sector(b.bytes(), test::kCodingStereo37800, history, out);
    ASSERT_EQ(out.size(), before + 2 * 2352);
    // Left: (12288 x 60 + 32) / 64 = 11520; right: (8192 x 60 + 32) / 64 = 7680.
    EXPECT_EQ(out[before], 11520);
    EXPECT_EQ(out[before + 1], 7680);
}

// The decoding rule written out plainly, unit by unit: unit u of group g has its parameter byte at
// u + (u AND 4), its sample j in the low (even u) or high (odd u) nibble of byte 16 + 4j + u / 2; in
// stereo the even units are the left channel and the odd ones the right.
void decode_plainly(const std::vector<std::uint8_t>& sector, bool stereo, AdpcmHistory& history,
                    std::vector<std::int16_t>& left, std::vector<std::int16_t>& right)
{
    constexpr std::int32_t kFilters[4][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}};
    for (std::size_t g = 0; g < 18; ++g) {
        const std::uint8_t* group = sector.data() + 128 * g;
        for (std::size_t u = 0; u < 8; ++u) {
            const std::uint8_t parameter = group[u + (u & 4)];
            const int range = parameter & 15;
            const int shift = range <= 12 ? 12 - range : 0;
            const std::int32_t* k = kFilters[(parameter >> 4) & 3];
            const std::size_t channel = stereo ? u & 1 : 0;
            ChannelHistory& h = history.channels[channel];
            for (std::size_t j = 0; j < 28; ++j) {
                const std::uint8_t byte = group[16 + 4 * j + u / 2];
                const int nibble = (u % 2 == 0 ? byte & 15 : byte >> 4);
                const std::int32_t prediction = (h.s1 * k[0] + h.s2 * k[1] + 32) / 64;
                const std::int32_t sample =
                    std::clamp((nibble >= 8 ? nibble - 16 : nibble) * (1 << shift) + prediction, -32768, 32767);
                (channel == 0 ? left : right).push_back(static_cast<std::int16_t>(sample));
                h.s2 = h.s1;
                h.s1 = sample;
            }
        }
    }
}

// Random sectors, each unit with its own filter and range, decoded one after another in mono and
// stereo: every sample, on both channels, is what the plain rule gives.
TEST(XaDecoder, RandomSectorsDecodeByThePlainRule)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    AdpcmHistory history;
    AdpcmHistory plain;
    for (int sector = 0; sector < 24; ++sector) {
        const bool stereo = sector % 3 != 2;
        std::vector<std::uint8_t> bytes(2304);
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<std::uint8_t>(byte(random)); });
        std::vector<std::int16_t> left;
        std::vector<std::int16_t> right;
        decode_plainly(bytes, stereo, plain, left, right);
        XaWorkBuffers work;
        const std::size_t count = decode_xa_adpcm(bytes, stereo, history, work);
        ASSERT_EQ(count, left.size()) << "sector " << sector;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(work.left[i], left[i]) << "sector " << sector << ", left sample " << i;
            ASSERT_EQ(work.right[i], stereo ? right[i] : left[i]) << "sector " << sector << ", right sample " << i;
        }
    }
}

// Output i of a 37,800 Hz sector sits at source position i x 37800 / 44100 = 6i/7.
TEST(XaResample, LinearInterpolationTruncatesTowardZero)
{
    XaWorkBuffers work;
    work.left[0] = 48;
    work.left[1] = 12;
    work.right[0] = -48;
    work.right[1] = -12;
    work.left[2] = 100;
    work.right[2] = -101;
    std::vector<std::int16_t> out;
    resample_to_44100(work, 4032, 37800, out);
    ASSERT_EQ(out.size(), 2u * 4704);
    // i = 1: p = 6/7, 48/7 + 12 x 6/7 = 120/7 = 17.1 -> 17; -17.1 -> -17.
    EXPECT_EQ(out[2], 17);
    EXPECT_EQ(out[3], -17);
    // i = 2: p = 12/7, k = 1, t = 5/7: 12 x 2/7 + 100 x 5/7 = 524/7 = 74.9 -> 74;
    // -12 x 2/7 - 101 x 5/7 = -529/7 = -75.6 -> -75.
    EXPECT_EQ(out[4], 74);
    EXPECT_EQ(out[5], -75);

    // At 18,900 Hz: p = 3i/7. i = 1: 48 x 4/7 + 12 x 3/7 = 228/7 = 32.6 -> 32.
    std::vector<std::int16_t> slow;
    resample_to_44100(work, 4032, 18900, slow);
    ASSERT_EQ(slow.size(), 2u * 9408);
    EXPECT_EQ(slow[2], 32);
    EXPECT_EQ(slow[3], -32);
}

// The rule written plainly, one output at a time, as the reference for the resampler's tables.
std::vector<std::int16_t> reference_resample(const XaWorkBuffers& work, std::size_t n, std::uint32_t rate)
{
    std::vector<std::int16_t> out;
    const auto count = static_cast<std::size_t>(std::floor(static_cast<double>(n) * 44100 / rate));
    const auto convert = [](double v) {
        return static_cast<std::int16_t>(std::trunc(std::clamp(v, -32768.0, 32767.0)));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const double p = static_cast<double>(i) * rate / 44100;
        const auto k = static_cast<std::size_t>(std::floor(p));
        if (k + 1 < n) {
            const double t = p - static_cast<double>(k);
            out.push_back(convert(work.left[k] * (1 - t) + work.left[k + 1] * t));
            out.push_back(convert(work.right[k] * (1 - t) + work.right[k + 1] * t));
        } else if (k < n) {
            out.push_back(work.left[k]);
            out.push_back(work.right[k]);
        } else {
            break;
        }
    }
    return out;
}

TEST(XaResample, MatchesThePlainRuleOnEveryKind)
{
    std::mt19937 random(7);
    for (const auto& [n, rate] : {std::pair<std::size_t, std::uint32_t>{4032, 37800},
                                  {4032, 18900},
                                  {2016, 37800},
                                  {2016, 18900},
                                  {100, 37800},
                                  {1, 18900}}) {
        SCOPED_TRACE(::testing::Message() << n << " at " << rate);
        for (int trial = 0; trial < 5; ++trial) {
            XaWorkBuffers work;
            for (std::size_t i = 0; i < n; ++i) {
                // Trial 0: full-scale swings, where rounding near the limits matters.
                work.left[i] = trial == 0 ? (i % 2 ? 32767 : -32768) : static_cast<std::int16_t>(random());
                work.right[i] =
                    trial == 0 ? (i % 3 ? -32768 : 32767) : static_cast<std::int16_t>(random() % 2001 - 1000);
            }
            if (trial == 4) { // a mono sector: both channels the same
                work.right = work.left;
                work.mono = true;
            }
            std::vector<std::int16_t> out{5, 6}; // appended after what is there
            resample_to_44100(work, n, rate, out);
            auto expected = reference_resample(work, n, rate);
            expected.insert(expected.begin(), {5, 6});
            ASSERT_EQ(out, expected);
        }
    }
}

} // namespace
} // namespace marvex
