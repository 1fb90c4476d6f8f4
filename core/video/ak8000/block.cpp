#include "video/ak8000/block.hpp"

#include "video/ak8000/code_table.hpp"

namespace marvex::ak8000 {
namespace {

constexpr unsigned kEndOfBlockBits = 2;
constexpr unsigned kEscapeBits = 6 + 4 + 10; // escape code, run, level

// Basis values in units of 1/8192: B[0][m] = B[2][m] up to sign = 8192, and the odd rows use
// 10703 and 4433 (sqrt(2) cos(pi/8) and sqrt(2) cos(3 pi/8)).
constexpr std::int64_t kC1 = 10703;
constexpr std::int64_t kC3 = 4433;
constexpr std::int64_t kC0 = 8192;

// out[m] = sum over v of B[v][m] x a[v], written as even and odd halves. Inputs are at most
// 31,520 x 2^31 in size after the row pass, so every sum stays far inside 64 bits.
struct Four {
    std::int64_t v0, v1, v2, v3;
};

inline Four basis_sum(std::int64_t a0, std::int64_t a1, std::int64_t a2, std::int64_t a3)
{
    const std::int64_t even0 = kC0 * (a0 + a2);
    const std::int64_t even1 = kC0 * (a0 - a2);
    const std::int64_t odd0 = kC1 * a1 + kC3 * a3;
    const std::int64_t odd1 = kC3 * a1 - kC1 * a3;
    return Four{even0 + odd0, even1 + odd1, even1 - odd1, even0 - odd0};
}

// Rows of X with no nonzero value give zero partial sums and are skipped.
inline void transform_into(const ScaledBlock& x, unsigned nonzero_rows, std::int32_t* out, std::ptrdiff_t stride)
{
    std::int64_t p[4][4] = {};
    for (unsigned u = 0; u < 4; ++u) {
        if (nonzero_rows & (1u << u)) {
            const Four row = basis_sum(x[4 * u], x[4 * u + 1], x[4 * u + 2], x[4 * u + 3]);
            p[u][0] = row.v0;
            p[u][1] = row.v1;
            p[u][2] = row.v2;
            p[u][3] = row.v3;
        }
    }
    constexpr std::int64_t kRounding = std::int64_t{1} << 33;
    for (unsigned j = 0; j < 4; ++j) {
        const Four col = basis_sum(p[0][j], p[1][j], p[2][j], p[3][j]);
        out[0 * stride + j] = static_cast<std::int32_t>((col.v0 + kRounding) >> 34);
        out[1 * stride + j] = static_cast<std::int32_t>((col.v1 + kRounding) >> 34);
        out[2 * stride + j] = static_cast<std::int32_t>((col.v2 + kRounding) >> 34);
        out[3 * stride + j] = static_cast<std::int32_t>((col.v3 + kRounding) >> 34);
    }
}

inline unsigned nonzero_rows_of(std::uint16_t written)
{
    unsigned rows = 0;
    for (unsigned u = 0; u < 4; ++u) {
        if ((written >> (4 * u)) & 0xF) {
            rows |= 1u << u;
        }
    }
    return rows;
}

} // namespace

Quantisers make_quantisers(std::uint8_t scale, const std::array<std::uint8_t, 16>& luma,
                           const std::array<std::uint8_t, 16>& chroma)
{
    Quantisers q{scale, luma, chroma, {}, {}};
    for (std::size_t k = 0; k < 16; ++k) {
        q.luma_step[k] = std::int64_t{luma[k]} * scale;
        q.chroma_step[k] = std::int64_t{chroma[k]} * scale;
    }
    return q;
}

Result<void, PictureError> read_coefficients(BitReader& reader, CoefficientBlock& block, std::uint16_t& written)
{
    block.fill(0);
    written = 0;
    unsigned n = 0; // next scan position
    for (;;) {
        // One look at the next 57 bits covers the longest field (a 20-bit escape).
        const std::uint64_t window = reader.peek64();
        const CodeEntry entry = kCodeTable[window >> (64 - kCodeWindowBits)];
        if (entry.length == 0) {
            return fail(PictureError::InvalidCode);
        }
        std::int32_t value;
        if (entry.level != 0) {
            const unsigned bits = entry.length + 1u; // code and sign bit
            if (bits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            const bool negative = (window >> (64 - bits)) & 1;
            value = negative ? -entry.level : entry.level;
            reader.skip(bits);
        } else if (entry.length == kEndOfBlockBits) {
            if (kEndOfBlockBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            reader.skip(kEndOfBlockBits);
            return {};
        } else {
            if (kEscapeBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            const auto run = static_cast<std::uint8_t>((window >> (64 - 10)) & 0xF);
            const auto raw = static_cast<std::int32_t>((window >> (64 - 20)) & 0x3FF);
            value = raw >= 512 ? raw - 1024 : raw; // 10-bit two's complement
            reader.skip(kEscapeBits);
            n += run;
            if (n > 15) {
                return fail(PictureError::RunPastBlockEnd);
            }
            block[kZigzag[n]] = value;
            written |= static_cast<std::uint16_t>(1u << kZigzag[n]);
            if (n == 15) {
                return {};
            }
            ++n;
            continue;
        }
        n += entry.run;
        if (n > 15) {
            return fail(PictureError::RunPastBlockEnd);
        }
        block[kZigzag[n]] = value;
        written |= static_cast<std::uint16_t>(1u << kZigzag[n]);
        if (n == 15) {
            return {};
        }
        ++n;
    }
}

ScaledBlock dequantize(const CoefficientBlock& block, std::int32_t dc, const std::array<std::int64_t, 16>& step)
{
    ScaledBlock x;
    x[0] = std::int64_t{dc} * step[0];
    for (std::size_t k = 1; k < 16; ++k) {
        x[k] = std::int64_t{block[k]} * step[k];
    }
    return x;
}

SampleBlock inverse_transform(const ScaledBlock& scaled)
{
    std::uint16_t written = 0;
    for (unsigned k = 0; k < 16; ++k) {
        if (scaled[k] != 0) {
            written |= static_cast<std::uint16_t>(1u << k);
        }
    }
    SampleBlock out;
    transform_into(scaled, nonzero_rows_of(written), out.data(), 4);
    return out;
}

Result<void, PictureError> decode_block(BitReader& reader, BlockKind kind, DcPredictors& predictors,
                                        const Quantisers& quantisers, Planes& planes, int x, int y)
{
    CoefficientBlock block;
    std::uint16_t written = 0;
    if (auto read = read_coefficients(reader, block, written); !read) {
        return read;
    }

    std::int32_t* predictor = &predictors.luma;
    const std::array<std::int64_t, 16>* step = &quantisers.luma_step;
    std::int32_t* plane = planes.luma.data();
    std::ptrdiff_t stride = Planes::kLumaWidth;
    if (kind == BlockKind::Cb || kind == BlockKind::Cr) {
        predictor = kind == BlockKind::Cb ? &predictors.cb : &predictors.cr;
        step = &quantisers.chroma_step;
        plane = kind == BlockKind::Cb ? planes.cb.data() : planes.cr.data();
        stride = Planes::kChromaWidth;
    }
    // |DC| stays below 31 x 512 + 512 (escape levels are at least -512), so 32 bits suffice.
    const std::int32_t dc = block[0] + *predictor;
    if (kind != BlockKind::Y1 && kind != BlockKind::Y2 && kind != BlockKind::Y3) {
        *predictor = dc;
    }

    std::int32_t* out = plane + static_cast<std::ptrdiff_t>(y) * stride + x;
    if ((written & 0xFFFE) == 0) {
        // Only X[0]: every sample is (X[0] x 8192 x 8192 + 2^33) >> 34 = (X[0] + 128) >> 8.
        const auto sample = static_cast<std::int32_t>((std::int64_t{dc} * (*step)[0] + 128) >> 8);
        for (int i = 0; i < 4; ++i) {
            out[i * stride + 0] = sample;
            out[i * stride + 1] = sample;
            out[i * stride + 2] = sample;
            out[i * stride + 3] = sample;
        }
        return {};
    }
    transform_into(dequantize(block, dc, *step), nonzero_rows_of(written | 1u), out, stride);
    return {};
}

} // namespace marvex::ak8000
