#include "core/video/colour.hpp"

#include "core/video/ak8000/picture.hpp"
#include "core/video/video_dsp.hpp"

#include <algorithm>

namespace marvex {
namespace {

using namespace jfif;

constexpr int kWidth = Planes::kLumaWidth;
constexpr std::size_t kRowBytes = 3 * kWidth;

inline bool is_narrow(std::int32_t v)
{
    return v > -kNarrowChromaLimit && v < kNarrowChromaLimit;
}

// The chroma terms of one chroma row, each repeated for the two pixel columns it covers.
struct ChromaTerms {
    std::int32_t red[kWidth];
    std::int32_t green[kWidth];
    std::int32_t blue[kWidth];
};

// 32-bit path; false (and the terms unusable) when a chroma sample of the row is not narrow.
bool chroma_terms_narrow(const std::int32_t* cb, const std::int32_t* cr, ChromaTerms& terms)
{
    bool narrow = true;
    for (int half = 0; half < Planes::kChromaWidth; ++half) {
        narrow = narrow && is_narrow(cb[half]) && is_narrow(cr[half]);
        // Computed in 64 bits and truncated so that values outside the narrow range cannot overflow.
        const auto red = static_cast<std::int32_t>((cr[half] * kCrToR) >> 16);
        const auto green = static_cast<std::int32_t>((cb[half] * kCbToG + cr[half] * kCrToG) >> 16);
        const auto blue = static_cast<std::int32_t>((cb[half] * kCbToB) >> 16);
        terms.red[2 * half] = terms.red[2 * half + 1] = red;
        terms.green[2 * half] = terms.green[2 * half + 1] = green;
        terms.blue[2 * half] = terms.blue[2 * half + 1] = blue;
    }
    return narrow;
}

// One pixel row: clamp to 0..255 and interleave R, G, B. Luma is at most about 2^26 in size for
// any packet, so Yp plus a chroma term (below 2^15) stays inside 32 bits.
void pixel_row_narrow(const std::int32_t* luma, const ChromaTerms& terms, std::uint8_t* out)
{
    for (int x = 0; x < kWidth; ++x) {
        const std::int32_t yp = luma[x] + 128;
        out[3 * x] = static_cast<std::uint8_t>(std::clamp(yp + terms.red[x], 0, 255));
        out[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(yp - terms.green[x], 0, 255));
        out[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(yp + terms.blue[x], 0, 255));
    }
}

inline std::uint8_t clamp_byte(std::int64_t v)
{
    return static_cast<std::uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v));
}

// 64-bit path for any plane values: the arithmetic exactly as stated, pixel by pixel.
void append_wide(const Planes& planes, RgbFrame& frame)
{
    for (int y = 0; y < Planes::kLumaHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t chroma = static_cast<std::size_t>(Planes::kChromaWidth * (y / 2) + x / 2);
            const std::int64_t yp = std::int64_t{planes.luma[static_cast<std::size_t>(kWidth * y + x)]} + 128;
            const std::int64_t cb = planes.cb[chroma];
            const std::int64_t cr = planes.cr[chroma];
            frame.push_back(clamp_byte(yp + ((cr * kCrToR) >> 16)));
            frame.push_back(clamp_byte(yp - ((cb * kCbToG + cr * kCrToG) >> 16)));
            frame.push_back(clamp_byte(yp + ((cb * kCbToB) >> 16)));
        }
    }
}

} // namespace

// Appends the picture to `frame` row by row; false as soon as a chroma row is not narrow.
bool to_rgb_narrow_portable(const Planes& planes, RgbFrame& frame)
{
    ChromaTerms terms;
    std::uint8_t row[kRowBytes];
    for (int chroma_row = 0; chroma_row < Planes::kChromaHeight; ++chroma_row) {
        const std::ptrdiff_t offset = chroma_row * Planes::kChromaWidth;
        if (!chroma_terms_narrow(planes.cb.data() + offset, planes.cr.data() + offset, terms)) {
            return false;
        }
        for (int y = 2 * chroma_row; y < 2 * chroma_row + 2; ++y) {
            pixel_row_narrow(planes.luma.data() + y * kWidth, terms, row);
            frame.insert(frame.end(), row, row + kRowBytes);
        }
    }
    return true;
}

void to_rgb_frame(const Planes& planes, RgbFrame& frame, const VideoDsp& dsp)
{
    // Built by appending whole rows to reserved storage: no pass that fills the frame with zeros.
    frame.clear();
    frame.reserve(kRgbFrameBytes);
    if (!dsp.to_rgb_narrow(planes, frame)) {
        frame.clear();
        append_wide(planes, frame);
    }
}

void to_rgb_frame(const Planes& planes, RgbFrame& frame)
{
    to_rgb_frame(planes, frame, video_dsp());
}

RgbFrame to_rgb_frame(const Planes& planes)
{
    RgbFrame frame;
    to_rgb_frame(planes, frame);
    return frame;
}

namespace {

std::uint8_t clamp_byte(std::int32_t v)
{
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

Ycc rgb_to_ycc(std::uint32_t pixel)
{
    const auto r = static_cast<std::int32_t>((pixel >> 16) & 0xFF);
    const auto g = static_cast<std::int32_t>((pixel >> 8) & 0xFF);
    const auto b = static_cast<std::int32_t>(pixel & 0xFF);
    // 0.299, 0.587, 0.114 / -0.168736, -0.331264, 0.5 / 0.5, -0.418688, -0.081312 in units of
    // 1/65536; adding half a unit before the shift rounds to nearest (all sums are non-negative).
    const std::int32_t y = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
    const std::int32_t cb = (-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32768) >> 16;
    const std::int32_t cr = (32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32768) >> 16;
    return Ycc{clamp_byte(y), clamp_byte(cb), clamp_byte(cr)};
}

} // namespace marvex
