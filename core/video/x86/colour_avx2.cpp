#include "core/video/x86/colour_avx2.hpp"

#if MARVEX_VIDEO_AVX2
#include "core/video/ak8000/picture.hpp"
#include "core/video/colour.hpp"

#include <immintrin.h>

#include <algorithm>
#include <array>

namespace marvex::x86 {
namespace {

using namespace jfif;

constexpr int kWidth = Planes::kLumaWidth;
constexpr std::size_t kRowBytes = 3 * kWidth;

// The 32-bit path of colour.cpp with AVX2, 32 pixels at a time. The chroma terms are its exact values,
// stored as 16-bit (each below 2^15 in size). The pixel arithmetic runs in saturating 16-bit
// lanes, which gives the clamped bytes exactly: Yp is taken as luma saturated to 16 bits plus 128
// (saturated), then a term is added (saturated) and packus clamps to 0..255. Where a saturation
// changes a value, the true sum and the 16-bit one are both below 0 or both above 255 (a term
// is smaller than 29,100 in size), so they clamp alike; elsewhere they are equal.
struct ChromaTerms16 {
    std::int16_t red[kWidth];
    std::int16_t green[kWidth];
    std::int16_t blue[kWidth];
};

// Each 32-bit term t (below 2^15 in size) as the two 16-bit values t, t: the term of the two
// pixels a chroma sample covers.
[[gnu::target("avx2")]] inline __m256i doubled(__m256i term)
{
    return _mm256_blend_epi16(term, _mm256_slli_epi32(term, 16), 0xAA);
}

[[gnu::target("avx2")]] inline __m256i all_narrow(__m256i inside, __m256i v)
{
    const __m256i above_low = _mm256_cmpgt_epi32(v, _mm256_set1_epi32(-kNarrowChromaLimit));
    const __m256i below_high = _mm256_cmpgt_epi32(_mm256_set1_epi32(kNarrowChromaLimit), v);
    return _mm256_and_si256(inside, _mm256_and_si256(above_low, below_high));
}

// False (and the terms unusable) when a chroma sample of the row is not narrow. Products of
// samples that are not narrow wrap around; they are never used.
[[gnu::target("avx2")]] bool chroma_terms_avx2(const std::int32_t* cb, const std::int32_t* cr, ChromaTerms16& terms)
{
    __m256i inside = _mm256_set1_epi32(-1);
    // 124 samples: 15 vectors of 8 and a last one at 116 that overlaps the one before.
    for (int start = 0; start < Planes::kChromaWidth; start += 8) {
        const int half = std::min(start, Planes::kChromaWidth - 8);
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb + half));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr + half));
        inside = all_narrow(all_narrow(inside, b), r);
        const __m256i red = _mm256_srai_epi32(_mm256_mullo_epi32(r, _mm256_set1_epi32(kCrToR)), 16);
        const __m256i green = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(b, _mm256_set1_epi32(kCbToG)),
                                                                 _mm256_mullo_epi32(r, _mm256_set1_epi32(kCrToG))),
                                                16);
        const __m256i blue = _mm256_srai_epi32(_mm256_mullo_epi32(b, _mm256_set1_epi32(kCbToB)), 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(terms.red + 2 * half), doubled(red));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(terms.green + 2 * half), doubled(green));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(terms.blue + 2 * half), doubled(blue));
    }
    return _mm256_movemask_epi8(inside) == -1;
}

// Byte shuffles that interleave 32 red, 32 green and 32 blue bytes into 96 bytes R G B R G B...:
// kInterleave[3 v + c] places component c into output bytes 32 v to 32 v + 31. Output vector 0
// takes its bytes from pixels 0 to 15 in both 128-bit lanes, vector 1 from pixels 0 to 15 in the
// low lane and 16 to 31 in the high lane, vector 2 from pixels 16 to 31 in both; 0x80 gives 0.
constexpr int kInterleaveBase[3][2] = {{0, 0}, {0, 16}, {16, 16}};
alignas(32) constexpr auto kInterleave = [] {
    std::array<std::array<std::uint8_t, 32>, 9> masks{};
    for (int v = 0; v < 3; ++v) {
        for (int c = 0; c < 3; ++c) {
            for (int byte = 0; byte < 32; ++byte) {
                const int out = 32 * v + byte;
                const int lane = byte / 16;
                masks[3 * v + c][byte] =
                    out % 3 == c ? static_cast<std::uint8_t>(out / 3 - kInterleaveBase[v][lane]) : 0x80;
            }
        }
    }
    return masks;
}();

[[gnu::target("avx2")]] inline __m256i interleave_mask(int part, int component)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kInterleave[3 * part + component].data()));
}

// Output vector `part` (0 to 2) of the interleaved 32 pixels; r, g, b hold the source bytes laid
// out for that part (see kInterleave).
[[gnu::target("avx2")]] inline __m256i interleave_part(int part, __m256i r, __m256i g, __m256i b)
{
    const __m256i rg = _mm256_or_si256(_mm256_shuffle_epi8(r, interleave_mask(part, 0)),
                                       _mm256_shuffle_epi8(g, interleave_mask(part, 1)));
    return _mm256_or_si256(rg, _mm256_shuffle_epi8(b, interleave_mask(part, 2)));
}

// Luma of 16 pixels plus 128, as saturated 16-bit values in pixel order.
[[gnu::target("avx2")]] inline __m256i luma_plus_128(const std::int32_t* luma)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + 8));
    // packs works per 128-bit lane; the 64-bit pieces are put back in pixel order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    return _mm256_adds_epi16(packed, _mm256_set1_epi16(128));
}

// Two vectors of 16 saturated 16-bit values as 32 bytes clamped to 0..255, in pixel order.
[[gnu::target("avx2")]] inline __m256i clamped_bytes(__m256i first, __m256i second)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

// 32 pixels from x on: 96 bytes at out.
[[gnu::target("avx2")]] inline void pixels_avx2(const std::int32_t* luma, const ChromaTerms16& terms, int x,
                                                std::uint8_t* out)
{
    const __m256i y0 = luma_plus_128(luma + x);
    const __m256i y1 = luma_plus_128(luma + x + 16);
    const auto term = [x](const std::int16_t* t) { return reinterpret_cast<const __m256i*>(t + x); };
    const __m256i r = clamped_bytes(_mm256_adds_epi16(y0, _mm256_loadu_si256(term(terms.red))),
                                    _mm256_adds_epi16(y1, _mm256_loadu_si256(term(terms.red) + 1)));
    const __m256i g = clamped_bytes(_mm256_subs_epi16(y0, _mm256_loadu_si256(term(terms.green))),
                                    _mm256_subs_epi16(y1, _mm256_loadu_si256(term(terms.green) + 1)));
    const __m256i b = clamped_bytes(_mm256_adds_epi16(y0, _mm256_loadu_si256(term(terms.blue))),
                                    _mm256_adds_epi16(y1, _mm256_loadu_si256(term(terms.blue) + 1)));
    // Pixels 0 to 15 in both lanes, and 16 to 31 in both lanes.
    const __m256i r_low = _mm256_permute2x128_si256(r, r, 0x00), r_high = _mm256_permute2x128_si256(r, r, 0x11);
    const __m256i g_low = _mm256_permute2x128_si256(g, g, 0x00), g_high = _mm256_permute2x128_si256(g, g, 0x11);
    const __m256i b_low = _mm256_permute2x128_si256(b, b, 0x00), b_high = _mm256_permute2x128_si256(b, b, 0x11);
    auto* o = reinterpret_cast<__m256i*>(out + 3 * x);
    _mm256_storeu_si256(o, interleave_part(0, r_low, g_low, b_low));
    _mm256_storeu_si256(o + 1, interleave_part(1, r, g, b));
    _mm256_storeu_si256(o + 2, interleave_part(2, r_high, g_high, b_high));
}

[[gnu::target("avx2")]] void pixel_row_avx2(const std::int32_t* luma, const ChromaTerms16& terms, std::uint8_t* out)
{
    // 248 pixels: 7 runs of 32 and a last one at 216 that overlaps the one before.
    for (int start = 0; start < kWidth; start += 32) {
        pixels_avx2(luma, terms, std::min(start, kWidth - 32), out);
    }
}

} // namespace

[[gnu::target("avx2")]] bool to_rgb_narrow_avx2(const Planes& planes, RgbFrame& frame)
{
    ChromaTerms16 terms;
    std::uint8_t row[kRowBytes];
    for (int chroma_row = 0; chroma_row < Planes::kChromaHeight; ++chroma_row) {
        const std::ptrdiff_t offset = chroma_row * Planes::kChromaWidth;
        if (!chroma_terms_avx2(planes.cb.data() + offset, planes.cr.data() + offset, terms)) {
            return false;
        }
        for (int y = 2 * chroma_row; y < 2 * chroma_row + 2; ++y) {
            pixel_row_avx2(planes.luma.data() + y * kWidth, terms, row);
            frame.insert(frame.end(), row, row + kRowBytes);
        }
    }
    return true;
}

} // namespace marvex::x86
#endif
