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
    std::int32_t low = 0;
    std::int32_t high = 0;
    for (const std::int32_t v : plane) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return low > -kNarrowChromaLimit && high < kNarrowChromaLimit;
}

// The chroma terms of one chroma row, each repeated for the two pixel columns it covers.
struct ChromaTerms {
    std::int32_t red[Planes::kLumaWidth];
    std::int32_t green[Planes::kLumaWidth];
    std::int32_t blue[Planes::kLumaWidth];
};

// 32-bit path (|Cb|, |Cr| < 2^14). Luma is at most about 2^26 in size for any packet, so
// Yp plus a chroma term (below 2^15) stays inside 32 bits too.
inline void chroma_terms_narrow(const std::int32_t* cb, const std::int32_t* cr, ChromaTerms& terms)
{
    for (int half = 0; half < Planes::kChromaWidth; ++half) {
        const std::int32_t red = (cr[half] * static_cast<std::int32_t>(kCrToR)) >> 16;
        const std::int32_t green =
            (cb[half] * static_cast<std::int32_t>(kCbToG) + cr[half] * static_cast<std::int32_t>(kCrToG)) >> 16;
        const std::int32_t blue = (cb[half] * static_cast<std::int32_t>(kCbToB)) >> 16;
        terms.red[2 * half] = terms.red[2 * half + 1] = red;
        terms.green[2 * half] = terms.green[2 * half + 1] = green;
        terms.blue[2 * half] = terms.blue[2 * half + 1] = blue;
    }
}

// One pixel row: clamp to 0..255 and interleave R, G, B. Written so that the compiler turns it
// into vector code.
inline void pixel_row_narrow(const std::int32_t* __restrict luma, const ChromaTerms& terms,
                             std::uint8_t* __restrict out)
{
    for (int x = 0; x < Planes::kLumaWidth; ++x) {
        const std::int32_t yp = luma[x] + 128;
        out[3 * x] = static_cast<std::uint8_t>(std::clamp(yp + terms.red[x], 0, 255));
        out[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(yp - terms.green[x], 0, 255));
        out[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(yp + terms.blue[x], 0, 255));
    }
}

inline void convert_narrow_body(const Planes& planes, std::uint8_t* out)
{
    constexpr int kWidth = Planes::kLumaWidth;
    ChromaTerms terms;
    for (int row = 0; row < Planes::kChromaHeight; ++row) {
        chroma_terms_narrow(planes.cb.data() + row * Planes::kChromaWidth,
                            planes.cr.data() + row * Planes::kChromaWidth, terms);
        for (int dy = 0; dy < 2; ++dy) {
            const int y = 2 * row + dy;
            pixel_row_narrow(planes.luma.data() + y * kWidth, terms, out + y * kWidth * 3);
        }
    }
}

void convert_narrow_generic(const Planes& planes, std::uint8_t* out)
{
    convert_narrow_body(planes, out);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same code compiled for AVX2, chosen at run time on processors that have it.
__attribute__((target("avx2"), flatten)) void convert_narrow_avx2(const Planes& planes, std::uint8_t* out)
{
    convert_narrow_body(planes, out);
}

void convert_narrow(const Planes& planes, std::uint8_t* out)
{
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2) {
        convert_narrow_avx2(planes, out);
    } else {
        convert_narrow_generic(planes, out);
    }
}
#else
void convert_narrow(const Planes& planes, std::uint8_t* out)
{
    convert_narrow_generic(planes, out);
}
#endif

inline std::uint8_t clamp_byte(std::int64_t v)
{
    return static_cast<std::uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v));
}

// 64-bit path for any plane values: the arithmetic exactly as stated, pixel by pixel.
void convert_wide(const Planes& planes, std::uint8_t* out)
{
    for (int y = 0; y < Planes::kLumaHeight; ++y) {
        for (int x = 0; x < Planes::kLumaWidth; ++x) {
            const std::size_t chroma = static_cast<std::size_t>(Planes::kChromaWidth * (y / 2) + x / 2);
            const std::int64_t yp = std::int64_t{planes.luma[static_cast<std::size_t>(Planes::kLumaWidth * y + x)]} + 128;
            const std::int64_t cb = planes.cb[chroma];
            const std::int64_t cr = planes.cr[chroma];
            *out++ = clamp_byte(yp + ((cr * kCrToR) >> 16));
            *out++ = clamp_byte(yp - ((cb * kCbToG + cr * kCrToG) >> 16));
            *out++ = clamp_byte(yp + ((cb * kCbToB) >> 16));
        }
    }
}

} // namespace

void to_rgb_frame(const Planes& planes, RgbFrame& frame)
{
    frame.resize(kRgbFrameBytes);
    if (fits_narrow(planes.cb) && fits_narrow(planes.cr)) {
        convert_narrow(planes, frame.data());
    } else {
        convert_wide(planes, frame.data());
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
