#include "video/ak8000/picture.hpp"
#include "video/frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace marvex {
namespace {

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
        {200, 0, 0, 255, 255, 255},   // 328 clamped
        {0, 0, -1, 126, 129, 128},    // arithmetic shifts round towards minus infinity
        {-128, 0, 0, 0, 0, 0},        // exactly 0
        {-300, 0, 0, 0, 0, 0},
        {127, 0, 0, 255, 255, 255},   // exactly 255
        {0, 100, 0, 128, 94, 255},    // G: 128 - (2,255,400 >> 16 = 34); B: 128 + 177 clamped
        {0, -1, 0, 128, 129, 126},
        // Chroma far outside what real pictures hold: the green terms cancel exactly, which only
        // 64-bit products get right.
        {0, 4680200, -2255400, 0, 128, 255},
    };
    for (const Case& c : cases) {
        const RgbFrame frame = to_rgb_frame(uniform_planes(c.luma, c.cb, c.cr));
        ASSERT_EQ(frame.size(), kRgbFrameBytes);
        for (std::size_t i = 0; i < kPicturePixels; i += 997) {
            ASSERT_EQ(frame[3 * i], c.r) << c.luma << " " << c.cb << " " << c.cr;
            ASSERT_EQ(frame[3 * i + 1], c.g) << c.luma << " " << c.cb << " " << c.cr;
            ASSERT_EQ(frame[3 * i + 2], c.b) << c.luma << " " << c.cb << " " << c.cr;
        }
    }
}

TEST(ToRgbFrame, EachChromaSampleServesItsTwoByTwoPixels)
{
    Planes planes;
    planes.cr[124 * 5 + 3] = 50;  // covers x 6..7, y 10..11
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

TEST(BlitFrame, WritesPixelsFromRgbBytes)
{
    RgbFrame frame(kRgbFrameBytes);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>(i * 7);
    }
    FrameBuffer fb;
    blit_frame(fb, frame);
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, kPicturePixels / 2, kPicturePixels - 1}) {
        const std::uint32_t expected = std::uint32_t{frame[3 * i]} << 16 | std::uint32_t{frame[3 * i + 1]} << 8 |
                                       frame[3 * i + 2];
        EXPECT_EQ(fb.pixels[i], expected) << i;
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
