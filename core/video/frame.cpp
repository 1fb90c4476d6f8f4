#include "video/frame.hpp"

#include "video/ak8000/picture.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace marvex {
namespace {

// Full-range YCbCr to RGB (JFIF) in units of 1/65536: 1.402, 0.344136, 0.714136, 1.772.
constexpr std::int64_t kCrToR = 91881;
constexpr std::int64_t kCbToG = 22554;
constexpr std::int64_t kCrToG = 46802;
constexpr std::int64_t kCbToB = 116130;

// With |Cb|, |Cr| below 2^14 every product and sum above stays below 2^31 (2^14 x 116,130 <
// 1.91 x 10^9), so 32-bit arithmetic gives exactly the 64-bit result. Larger chroma values, which
// only hand-made packets produce, take the 64-bit path.
constexpr std::int32_t kNarrowChromaLimit = 1 << 14;

bool fits_narrow(const std::vector<std::int32_t>& plane)
{
    bool fits = true;
    for (const std::int32_t v : plane) {
        fits &= v > -kNarrowChromaLimit && v < kNarrowChromaLimit;
    }
    return fits;
}

inline std::uint8_t clamp_byte(std::int64_t v)
{
    return static_cast<std::uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v));
}

// Converts one chroma row's worth of pixels: two luma rows sharing one row of chroma samples.
// T is the arithmetic width (int32 when the values allow it, else int64); >> is arithmetic.
template <class T>
void convert_row_pair(const std::int32_t* luma, const std::int32_t* cb, const std::int32_t* cr, std::uint8_t* out)
{
    constexpr int kWidth = Planes::kLumaWidth;
    for (int half = 0; half < Planes::kChromaWidth; ++half) {
        const T b_chroma = static_cast<T>(cb[half]);
        const T r_chroma = static_cast<T>(cr[half]);
        const T red = (r_chroma * static_cast<T>(kCrToR)) >> 16;
        const T green = (b_chroma * static_cast<T>(kCbToG) + r_chroma * static_cast<T>(kCrToG)) >> 16;
        const T blue = (b_chroma * static_cast<T>(kCbToB)) >> 16;
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                const int x = 2 * half + dx;
                const T yp = static_cast<T>(luma[dy * kWidth + x]) + 128;
                std::uint8_t* pixel = out + (dy * kWidth + x) * 3;
                pixel[0] = clamp_byte(yp + red);
                pixel[1] = clamp_byte(yp - green);
                pixel[2] = clamp_byte(yp + blue);
            }
        }
    }
}

template <class T>
void convert(const Planes& planes, std::uint8_t* out)
{
    for (int row = 0; row < Planes::kChromaHeight; ++row) {
        convert_row_pair<T>(planes.luma.data() + 2 * row * Planes::kLumaWidth,
                            planes.cb.data() + row * Planes::kChromaWidth,
                            planes.cr.data() + row * Planes::kChromaWidth, out + 2 * row * Planes::kLumaWidth * 3);
    }
}

} // namespace

void to_rgb_frame(const Planes& planes, RgbFrame& frame)
{
    frame.resize(kRgbFrameBytes);
    if (fits_narrow(planes.cb) && fits_narrow(planes.cr)) {
        convert<std::int32_t>(planes, frame.data());
    } else {
        convert<std::int64_t>(planes, frame.data());
    }
}

RgbFrame to_rgb_frame(const Planes& planes)
{
    RgbFrame frame;
    to_rgb_frame(planes, frame);
    return frame;
}

void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame)
{
    if (frame.size() != kRgbFrameBytes || fb.pixels.size() != kPicturePixels) {
        return;
    }
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        fb.pixels[i] = std::uint32_t{frame[3 * i]} << 16 | std::uint32_t{frame[3 * i + 1]} << 8 | frame[3 * i + 2];
    }
}

std::vector<std::uint8_t> ppm_bytes(const FrameBuffer& fb)
{
    const std::string header =
        "P6\n" + std::to_string(kPictureWidth) + " " + std::to_string(kPictureHeight) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(header.size() + kRgbFrameBytes);
    for (std::size_t i = 0; i < kPicturePixels; ++i) {
        const std::uint32_t p = i < fb.pixels.size() ? fb.pixels[i] : 0;
        bytes.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(p & 0xFF));
    }
    return bytes;
}

} // namespace marvex
