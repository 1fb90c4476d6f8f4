#include "core/video/x86/block_sums_avx2.hpp"

#if MARVEX_VIDEO_AVX2
#include "core/video/ak8000/block_decoder.hpp"
#include "core/video/ak8000/transform_basis.hpp"
#include "core/video/x86/block_avx2.hpp"

#include <immintrin.h>

namespace marvex::ak8000::x86 {
namespace {

// Four doubles, for the vector arithmetic of the code callback: GCC's vector extension compiles to
// the instructions of the function it is inlined into (AVX2 and FMA here), where intrinsics could
// not be used in a callback that the generic code reader calls.
using Double4 = double __attribute__((vector_size(32), aligned(32)));

// The transform is linear: sample[i][j] = (sum over coefficients of X[k] x B[u][i] x B[v][j] + 2^33) >> 34
// (k = 4u + v), so a block is the sum of its coefficients' basis images, scaled by their values,
// then rounded once. Here each image is taken times 2^-34, which changes no mantissa, so that the
// sums come out in units of samples: floor(sum + 1/2) is then the rounded sample.
constexpr double kSampleUnit = 1.0 / static_cast<double>(std::int64_t{1} << kTransformShift); // 2^-34

struct alignas(32) BasisImage {
    Double4 rows[4]; // sample row i, columns j = 0 to 3
};

// The image of scan position n: B[u][i] x B[v][j] x 2^-34, where 4u + v = zigzag[n].
const std::array<BasisImage, 16> kBasisImages = [] {
    std::array<BasisImage, 16> images{};
    for (unsigned n = 0; n < 16; ++n) {
        const unsigned u = kZigzag[n] / 4;
        const unsigned v = kZigzag[n] % 4;
        for (unsigned i = 0; i < 4; ++i) {
            for (unsigned j = 0; j < 4; ++j) {
                images[n].rows[i][j] = static_cast<double>(kBasis[u][i] * kBasis[v][j]) * kSampleUnit;
            }
        }
    }
    return images;
}();

// The images of one picture's blocks of one kind: each scan position's image times Q x s for it,
// the DC's included (the predictor's share of the DC is added on its own). Every value stays exact:
// B[u][i] x B[v][j] x Q x s < 2^27 x 2^16 in units of 2^-34.
struct ScaledImages {
    std::array<BasisImage, 16> images;
};

[[gnu::always_inline, gnu::target("avx2,fma")]] inline void scale_images(const std::array<std::int32_t, 16>& steps,
                                                                         ScaledImages& scaled)
{
    for (unsigned n = 0; n < 16; ++n) {
        const double step = static_cast<double>(steps[kZigzag[n]]);
        for (unsigned i = 0; i < 4; ++i) {
            scaled.images[n].rows[i] = step * kBasisImages[n].rows[i];
        }
    }
}

// Four samples from their sums: floor(sum + 1/2) is exact, and so is its conversion (|sample| < 2^19).
[[gnu::always_inline, gnu::target("avx2,fma")]] inline void store_samples(std::int32_t* row, const Double4& sum)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm256_cvttpd_epi32(_mm256_floor_pd(__m256d(sum))));
}

// One block into `out` (rows `Stride` samples apart); false with the reason in `error` when its codes
// do not read. `scan` holds 0 at entry 0 and is left so; the code callback writes each level there by
// scan position, and only the DC's place is read.
template <bool UpdatesPredictor, std::ptrdiff_t Stride>
[[gnu::always_inline, gnu::target("avx2,fma")]] inline bool
decode_block_sums(BitReader& reader, std::int32_t& predictor, std::int32_t dc_step, const ScaledImages& scaled,
                  std::int32_t* scan, std::int32_t* out, PictureError& error)
{
    // Every sample starts from the predictor's share of the DC (its image is 2^26 x 2^-34 = 1/256
    // everywhere) and the rounding's 2^33 x 2^-34 = 1/2.
    const double start = static_cast<double>(predictor * dc_step) * (1.0 / 256) + 0.5;
    Double4 sum0 = {start, start, start, start};
    Double4 sum1 = sum0;
    Double4 sum2 = sum0;
    Double4 sum3 = sum0;
    unsigned coded = 0;
    auto set = [&](unsigned n, std::int32_t level) {
        scan[n] = level;
        const double value = static_cast<double>(level);
        const BasisImage& image = scaled.images[n];
        sum0 += value * image.rows[0];
        sum1 += value * image.rows[1];
        sum2 += value * image.rows[2];
        sum3 += value * image.rows[3];
    };
    if (auto read = detail::read_block_codes<detail::CodeLookup::Pairs>(reader, coded, set); !read) [[unlikely]] {
        error = read.error();
        return false;
    }
    if constexpr (UpdatesPredictor) {
        predictor += scan[0]; // Y1 to Y3 are predicted from Y0 and leave the predictor alone
    }
    scan[0] = 0;
    store_samples(out, sum0);
    store_samples(out + Stride, sum1);
    store_samples(out + 2 * Stride, sum2);
    store_samples(out + 3 * Stride, sum3);
    return true;
}

[[gnu::target("avx2,fma")]] Result<void, PictureError> decode_row_sums(BitReader& reader, int row,
                                                                       const Quantisers& quantisers, Planes& planes)
{
    constexpr std::ptrdiff_t kLuma = Planes::kLumaWidth;
    constexpr std::ptrdiff_t kChroma = Planes::kChromaWidth;
    ScaledImages luma_images;
    ScaledImages chroma_images;
    scale_images(quantisers.luma_step, luma_images);
    scale_images(quantisers.chroma_step, chroma_images);
    const std::int32_t luma_dc = quantisers.luma_step[0];
    const std::int32_t chroma_dc = quantisers.chroma_step[0];
    BitReader local = reader;        // kept in registers for the row
    std::int32_t luma_predictor = 0; // all three start from 0 at every row marker
    std::int32_t cb_predictor = 0;
    std::int32_t cr_predictor = 0;
    alignas(64) std::int32_t scan[16] = {};
    // The macroblock's top-left samples in each plane; a macroblock is 8 luma and 4 chroma samples wide.
    std::int32_t* luma = planes.luma.data() + 8 * row * kLuma;
    std::int32_t* cb = planes.cb.data() + 4 * row * kChroma;
    std::int32_t* cr = planes.cr.data() + 4 * row * kChroma;
    PictureError error{};
    bool ok = true;
    for (int column = 0; column < kMacroblockColumns && ok; ++column) {
        // The six blocks in stream order.
        ok = decode_block_sums<true, kLuma>(local, luma_predictor, luma_dc, luma_images, scan, luma, error) &&
             decode_block_sums<false, kLuma>(local, luma_predictor, luma_dc, luma_images, scan, luma + 4, error) &&
             decode_block_sums<false, kLuma>(local, luma_predictor, luma_dc, luma_images, scan, luma + 4 * kLuma,
                                             error) &&
             decode_block_sums<false, kLuma>(local, luma_predictor, luma_dc, luma_images, scan, luma + 4 * kLuma + 4,
                                             error) &&
             decode_block_sums<true, kChroma>(local, cb_predictor, chroma_dc, chroma_images, scan, cb, error) &&
             decode_block_sums<true, kChroma>(local, cr_predictor, chroma_dc, chroma_images, scan, cr, error);
        luma += 8;
        cb += 4;
        cr += 4;
    }
    reader = local;
    if (!ok) {
        return fail(error);
    }
    return {};
}

} // namespace

// The sums are exact when every one is an integer below 2^53 in size before the scaling by 2^-34
// (a power of two, which keeps them exact). A block's terms are at most: the DC, predictor plus
// difference, at most 2^14 in size (31 macroblocks of escape levels of at least -512), times Q[0] x s
// x 2^26; each other coefficient at most 512 x Q[k] x s x 10703^2 (< 2^27); and the 2^33 of the
// rounding. If even their sum of sizes stays below 2^53, so does every partial sum.
bool sums_are_exact(const std::array<std::int32_t, 16>& steps)
{
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 53;
    std::uint64_t bound = std::uint64_t{1} << 33;
    bound += (std::uint64_t{1} << 14) * static_cast<std::uint64_t>(steps[0]) << 26;
    for (std::size_t k = 1; k < 16; ++k) {
        bound += std::uint64_t{512} * static_cast<std::uint64_t>(steps[k]) << 27;
    }
    return bound < kLimit;
}

Result<void, PictureError> decode_row_sums_avx2(BitReader& reader, int row, const Quantisers& quantisers,
                                                Planes& planes)
{
    if (!sums_are_exact(quantisers.luma_step) || !sums_are_exact(quantisers.chroma_step)) {
        return decode_row_avx2(reader, row, quantisers, planes);
    }
    return decode_row_sums(reader, row, quantisers, planes);
}

} // namespace marvex::ak8000::x86
#endif
