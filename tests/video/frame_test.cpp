#include "core/video/ak8000/picture.hpp"
#include "core/video/colour.hpp"
#include "core/video/frame.hpp"
#include "core/video/ppm.hpp"
#include "core/video/video_dsp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace marvex {
namespace {

// The portable conversion and the one in use (this processor's fastest).
const VideoDsp* const kTables[] = {&portable_video_dsp(), &video_dsp()};

const char* name_of(const VideoDsp* dsp)
{
    return dsp == &portable_video_dsp() ? "portable" : "in use";
}

Planes uniform_planes(std::int32_t luma, std::int32_t cb, std::int32_t cr)
{
    Planes planes;
    std::fill(planes.luma.begin(), planes.luma.end(), luma);
    std::fill(planes.cb.begin(), planes.cb.end(), cb);
    std::fill(planes.cr.begin(), planes.cr.end(), cr);
    return planes;
}

TEST(ToRgbFrame, ColourConversionExamples)
{
    struct Case {
        std::int32_t luma, cb, cr;
        std::uint8_t r, g, b;
    };
    const Case cases[] = {
        {0, 0, 0, 128, 128, 128},
        {200, 0, 0, 255, 255, 255}, // 328 clamped
        {0, 0, -1, 126, 129, 128},  // arithmetic shifts round towards minus infinity
        {-128, 0, 0, 0, 0, 0},      // exactly 0
        {-300, 0, 0, 0, 0, 0},
        {127, 0, 0, 255, 255, 255}, // exactly 255
        {0, 100, 0, 128, 94, 255},  // G: 128 - (2,255,400 >> 16 = 34); B: 128 + 177 clamped
        {0, -1, 0, 128, 129, 126},
        // Chroma far outside what real pictures hold: the green terms cancel exactly, which only
        // 64-bit products get right.
        {0, 4680200, -2255400, 0, 128, 255},
    };
    for (const Case& c : cases) {
        for (const VideoDsp* dsp : kTables) {
            RgbFrame frame;
            to_rgb_frame(uniform_planes(c.luma, c.cb, c.cr), frame, *dsp);
            ASSERT_EQ(frame.size(), kRgbFrameBytes);
            for (std::size_t i = 0; i < kPicturePixels; i += 997) {
                ASSERT_EQ(frame[3 * i], c.r) << c.luma << " " << c.cb << " " << c.cr << " " << name_of(dsp);
                ASSERT_EQ(frame[3 * i + 1], c.g) << c.luma << " " << c.cb << " " << c.cr << " " << name_of(dsp);
                ASSERT_EQ(frame[3 * i + 2], c.b) << c.luma << " " << c.cb << " " << c.cr << " " << name_of(dsp);
            }
        }
    }
}

// The conversion exactly as stated, pixel by pixel in 64-bit arithmetic.
RgbFrame reference_frame(const Planes& planes)
{
    const auto clamp = [](std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255)); };
    RgbFrame frame;
    for (int y = 0; y < 216; ++y) {
        for (int x = 0; x < 248; ++x) {
            const std::int64_t yp = std::int64_t{planes.luma[248 * y + x]} + 128;
            const std::int64_t cb = planes.cb[124 * (y / 2) + x / 2];
            const std::int64_t cr = planes.cr[124 * (y / 2) + x / 2];
            frame.push_back(clamp(yp + ((cr * 91881) >> 16)));
            frame.push_back(clamp(yp - ((cb * 22554 + cr * 46802) >> 16)));
            frame.push_back(clamp(yp + ((cb * 116130) >> 16)));
        }
    }
    return frame;
}

// Random planes: mostly the values real pictures hold, a share at the edges where 16-bit and
// 32-bit shortcuts could go wrong (luma beyond 16 bits, chroma next to 2^14), and in the last
// trials one chroma sample beyond 2^14, which sends the whole picture down the 64-bit path.
TEST(ToRgbFrame, EveryPathMatchesTheStatedArithmetic)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<std::int32_t> usual(-300, 300);
    std::uniform_int_distribution<std::int32_t> luma_far(-70000, 70000);
    std::uniform_int_distribution<std::int32_t> chroma_edge(-16383, 16383);
    const auto draw = [&](std::uniform_int_distribution<std::int32_t>& far) {
        const int roll = pick(random);
        return roll < 70 ? usual(random) : (roll < 90 ? far(random) : (roll % 2 ? 16383 : -16383));
    };
    for (int trial = 0; trial < 4; ++trial) {
        Planes planes;
        for (auto& v : planes.luma) {
            v = draw(luma_far);
        }
        for (auto* plane : {&planes.cb, &planes.cr}) {
            for (auto& v : *plane) {
                v = draw(chroma_edge);
            }
        }
        if (trial >= 2) {
            planes.cr[124 * 100 + 7 * trial] = trial == 2 ? 16384 : -16384;
        }
        const RgbFrame expected = reference_frame(planes);
        for (const VideoDsp* dsp : kTables) {
            RgbFrame frame(5, 0xEE); // whatever it held before is replaced
            to_rgb_frame(planes, frame, *dsp);
            ASSERT_EQ(frame.size(), kRgbFrameBytes);
            EXPECT_TRUE(frame == expected) << "trial " << trial << " " << name_of(dsp);
        }
    }
}

TEST(ToRgbFrame, EachChromaSampleServesItsTwoByTwoPixels)
{
    Planes planes;
    planes.cr[124 * 5 + 3] = 50; // covers x 6..7, y 10..11
    planes.luma[248 * 10 + 7] = -10;
    const RgbFrame frame = to_rgb_frame(planes);
    for (int y = 8; y < 14; ++y) {
        for (int x = 4; x < 10; ++x) {
            const bool covered = x >= 6 && x <= 7 && y >= 10 && y <= 11;
            const int luma = (x == 7 && y == 10) ? -10 : 0;
            const std::uint8_t* pixel = &frame[3 * (248 * y + x)];
            EXPECT_EQ(pixel[0], covered ? 128 + luma + ((50 * 91881) >> 16) : 128 + luma) << x << "," << y;
            EXPECT_EQ(pixel[1], covered ? 128 + luma - ((50 * 46802) >> 16) : 128 + luma) << x << "," << y;
            EXPECT_EQ(pixel[2], 128 + luma) << x << "," << y;
        }
    }
}

// Every pixel, with each table: the vector path's lanes, its last whole step and the pixels
// it leaves to the scalar loop all land where they belong.
TEST(BlitFrame, WritesPixelsFromRgbBytes)
{
    RgbFrame frame(kRgbFrameBytes);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    for (const VideoDsp* dsp : kTables) {
        FrameBuffer fb;
        std::fill(fb.pixels.begin(), fb.pixels.end(), 0xFF000000u);
        blit_frame(fb, frame, *dsp);
        for (std::size_t i = 0; i < kPicturePixels; ++i) {
            const std::uint32_t expected =
                std::uint32_t{frame[3 * i]} << 16 | std::uint32_t{frame[3 * i + 1]} << 8 | frame[3 * i + 2];
            ASSERT_EQ(fb.pixels[i], expected) << "pixel " << i << ", " << name_of(dsp);
        }
    }
    EXPECT_EQ(to_rgb_frame(Planes{}).size(), kRgbFrameBytes);
}

TEST(BlitFrame, AnyOtherLengthChangesNothing)
{
    for (const std::size_t size : {std::size_t{0}, kRgbFrameBytes - 1, kRgbFrameBytes + 1, kRgbFrameBytes * 2}) {
        FrameBuffer fb;
        fb.pixels[0] = 0x00123456;
        blit_frame(fb, RgbFrame(size, 0xAA));
        EXPECT_EQ(fb.pixels[0], 0x00123456u) << size;
        EXPECT_EQ(fb.pixels[1], 0u) << size;
    }
}

TEST(PpmBytes, InitialFrameBufferIsHeaderAndBlack)
{
    const auto bytes = ppm_bytes(FrameBuffer{});
    const std::string header = "P6\n248 216\n255\n";
    ASSERT_EQ(bytes.size(), 160719u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), header);
    EXPECT_TRUE(std::all_of(bytes.begin() + 15, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(PpmBytes, PixelsAreWrittenRedGreenBlue)
{
    FrameBuffer fb;
    fb.pixels[0] = 0x00A1B2C3;
    fb.pixels.back() = 0xFF010203; // the unused top byte is not written
    const auto bytes = ppm_bytes(fb);
    EXPECT_EQ(bytes[15], 0xA1);
    EXPECT_EQ(bytes[16], 0xB2);
    EXPECT_EQ(bytes[17], 0xC3);
    EXPECT_EQ(bytes[bytes.size() - 3], 0x01);
    EXPECT_EQ(bytes[bytes.size() - 1], 0x03);
}

} // namespace
} // namespace marvex
