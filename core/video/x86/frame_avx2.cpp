#include "core/video/x86/frame_avx2.hpp"

#if MARVEX_VIDEO_AVX2
#include "core/video/frame.hpp"

#include <immintrin.h>

namespace marvex::x86 {

[[gnu::target("avx2")]] void rgb_to_pixels_avx2(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels)
{
    // Each 128-bit lane holds four pixels' 12 bytes R, G, B (and 4 bytes it ignores) and becomes their
    // four little-endian words B, G, R, 0; an index with its top bit set writes a zero.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128, //
                                           2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
    // The second lane's load reads bytes 3i + 12 up to 3i + 28: whole steps run while 3i + 28 <= 3 x pixels.
    const std::size_t whole = 3 * pixels >= 28 ? ((3 * pixels - 28) / 24 + 1) * 8 : 0;
    std::size_t i = 0;
    for (; i < whole; i += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * i + 12));
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(both, order));
    }
    rgb_to_pixels_portable(rgb + 3 * i, out + i, pixels - i);
}

} // namespace marvex::x86
#endif
