#include "video/ak8000/block.hpp"

#include "video/ak8000/code_table.hpp"

#include <bit>

namespace marvex::ak8000 {
namespace {

// The block decoder is forced inline into the row loop so that the bit reader's window and the
// predictors live in registers for a whole macroblock row.

constexpr unsigned kEndOfBlockBits = 2;
constexpr unsigned kEscapeBits = 6 + 4 + 10; // escape code, run, level

// Basis values in units of 1/8192: rows 0 and 2 are +-8192, rows 1 and 3 use 10703 and 4433
// (sqrt(2) cos(pi/8) and sqrt(2) cos(3 pi/8)).
constexpr std::int64_t kC0 = 8192;
constexpr std::int64_t kC1 = 10703;
constexpr std::int64_t kC3 = 4433;
constexpr std::int64_t kRounding = std::int64_t{1} << 33;

// Sizes: |X| <= 16,384 x 255 x 255 < 2^31; one basis sum multiplies by at most
// 2 x 8192 + 10703 + 4433 = 31,520 < 2^15, so a row pass stays below 2^46 and the column pass
// below 2^61: every sum fits in signed 64 bits.
struct Four {
    std::int64_t v0, v1, v2, v3;
};

// out[m] = sum over v of B[v][m] x a[v], as even and odd halves.
inline Four basis_sum(std::int64_t a0, std::int64_t a1, std::int64_t a2, std::int64_t a3)
{
    const std::int64_t even0 = kC0 * (a0 + a2);
    const std::int64_t even1 = kC0 * (a0 - a2);
    const std::int64_t odd0 = kC1 * a1 + kC3 * a3;
    const std::int64_t odd1 = kC3 * a1 - kC1 * a3;
    return Four{even0 + odd0, even1 + odd1, even1 - odd1, even0 - odd0};
}

inline std::int32_t round_out(std::int64_t sum)
{
    return static_cast<std::int32_t>((sum + kRounding) >> 34);
}

inline void store_row(std::int32_t* out, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// The general transform: a row pass over the rows of X that hold a nonzero value, then the column
// pass with the single rounding.
inline void transform_general(const ScaledBlock& x, unsigned nonzero_rows, std::int32_t* out, std::ptrdiff_t stride)
{
    std::int64_t p[4][4];
    for (unsigned u = 0; u < 4; ++u) {
        if (nonzero_rows & (1u << u)) {
            const Four row = basis_sum(x[4 * u], x[4 * u + 1], x[4 * u + 2], x[4 * u + 3]);
            p[u][0] = row.v0;
            p[u][1] = row.v1;
            p[u][2] = row.v2;
            p[u][3] = row.v3;
        } else {
            p[u][0] = p[u][1] = p[u][2] = p[u][3] = 0;
        }
    }
    for (unsigned j = 0; j < 4; ++j) {
        const Four col = basis_sum(p[0][j], p[1][j], p[2][j], p[3][j]);
        out[0 * stride + j] = round_out(col.v0);
        out[1 * stride + j] = round_out(col.v1);
        out[2 * stride + j] = round_out(col.v2);
        out[3 * stride + j] = round_out(col.v3);
    }
}

// The transform of X, choosing a shorter but identical computation when X has only its first
// row or only its first column. With B[0][m] = 8192 = 2^13 the column (or row) pass of such a
// block multiplies by 2^13, and (2^13 x S + 2^33) >> 34 = (S + 2^20) >> 21.
[[gnu::always_inline]] inline void transform_into(const ScaledBlock& x, std::uint16_t nonzero, std::int32_t* out, std::ptrdiff_t stride)
{
    constexpr std::int64_t kHalfRounding = std::int64_t{1} << 20;
    if ((nonzero & 0xFFFE) == 0) {
        // X[0] alone: (X[0] x 2^26 + 2^33) >> 34 = (X[0] + 128) >> 8 everywhere.
        const auto sample = static_cast<std::int32_t>((x[0] + 128) >> 8);
        for (int i = 0; i < 4; ++i) {
            store_row(out + i * stride, sample, sample, sample, sample);
        }
    } else if ((nonzero & 0xFFF0) == 0) {
        // First row only: every output row is the same.
        const Four row = basis_sum(x[0], x[1], x[2], x[3]);
        const auto a = static_cast<std::int32_t>((row.v0 + kHalfRounding) >> 21);
        const auto b = static_cast<std::int32_t>((row.v1 + kHalfRounding) >> 21);
        const auto c = static_cast<std::int32_t>((row.v2 + kHalfRounding) >> 21);
        const auto d = static_cast<std::int32_t>((row.v3 + kHalfRounding) >> 21);
        for (int i = 0; i < 4; ++i) {
            store_row(out + i * stride, a, b, c, d);
        }
    } else if ((nonzero & 0xEEEE) == 0) {
        // First column only: every output row is constant.
        const Four col = basis_sum(x[0], x[4], x[8], x[12]);
        const std::int64_t rows[4] = {col.v0, col.v1, col.v2, col.v3};
        for (int i = 0; i < 4; ++i) {
            const auto s = static_cast<std::int32_t>((rows[i] + kHalfRounding) >> 21);
            store_row(out + i * stride, s, s, s, s);
        }
    } else {
        unsigned rows = 0;
        for (unsigned u = 0; u < 4; ++u) {
            rows |= ((nonzero >> (4 * u)) & 0xF) ? 1u << u : 0u;
        }
        transform_general(x, rows, out, stride);
    }
}

// No block takes more than 320 bits: 16 escapes of 20 bits (a regular code with its sign bit
// takes at most 14, an end-of-block 2). With that much data left, none of the end checks of a
// block can fail, and the unchecked loop reads exactly what the checked one would.
constexpr std::uint64_t kMaxBlockBits = 16 * kEscapeBits;

enum class EndChecks { Needed, NotNeeded };

// Reads one block's codes, calling set(raster index, value) for each coefficient, and returns
// in `written` one bit per raster index that was set.
template <EndChecks Checks, class Set>
[[gnu::always_inline]] inline Result<void, PictureError> read_codes(BitReader& reader, std::uint16_t& written, Set&& set)
{
    constexpr bool kChecked = Checks == EndChecks::Needed;
    std::uint16_t mask = 0;
    unsigned n = 0; // next scan position
    for (;;) {
        // The window holds at least 56 bits: enough for the longest field (a 20-bit escape).
        const std::uint64_t window = reader.peek64();
        const CodeEntry entry = kCodeTable[window >> (64 - kCodeWindowBits)];
        std::int32_t value;
        unsigned run;
        if (entry.level != 0) {
            const unsigned bits = entry.length + 1u; // code and sign bit
            if (kChecked && bits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            const bool negative = (window >> (64 - bits)) & 1;
            value = negative ? -entry.level : entry.level;
            run = entry.run;
            reader.skip_short(bits);
        } else if (entry.length == kEndOfBlockBits) {
            if (kChecked && kEndOfBlockBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            reader.skip_short(kEndOfBlockBits);
            break;
        } else if (entry.length == 0) {
            return fail(PictureError::InvalidCode);
        } else {
            if (kChecked && kEscapeBits > reader.remaining()) {
                return fail(PictureError::EndOfData);
            }
            run = static_cast<unsigned>((window >> (64 - 10)) & 0xF);
            const auto raw = static_cast<std::int32_t>((window >> (64 - 20)) & 0x3FF);
            value = raw >= 512 ? raw - 1024 : raw; // 10-bit two's complement
            reader.skip_short(kEscapeBits);
        }
        n += run;
        if (n > 15) {
            return fail(PictureError::RunPastBlockEnd);
        }
        const unsigned k = kZigzag[n];
        set(k, value);
        mask |= static_cast<std::uint16_t>(1u << k);
        if (n == 15) {
            break;
        }
        ++n;
    }
    written = mask;
    return {};
}

template <class Set>
[[gnu::always_inline]] inline Result<void, PictureError> read_block_codes(BitReader& reader, std::uint16_t& written, Set&& set)
{
    if (reader.remaining() >= kMaxBlockBits) {
        return read_codes<EndChecks::NotNeeded>(reader, written, set);
    }
    return read_codes<EndChecks::Needed>(reader, written, set);
}

[[gnu::always_inline]] inline Result<void, PictureError> decode_block_inline(BitReader& reader, BlockKind kind, DcPredictors& predictors,
                                                      const Quantisers& quantisers, Planes& planes, int x, int y)
{
    const bool chroma = kind == BlockKind::Cb || kind == BlockKind::Cr;
    const std::array<std::int64_t, 16>& step = chroma ? quantisers.chroma_step : quantisers.luma_step;
    const std::array<std::int64_t, 16>& arrival = chroma ? quantisers.chroma_arrival : quantisers.luma_arrival;

    // AC coefficients are dequantised as they arrive (X[k] = coefficient x Q[k] x s, 64-bit);
    // position 0 keeps the DC difference as it is (its arrival factor is 1) until the predictor
    // is added.
    ScaledBlock scaled{};
    std::uint16_t written = 0;
    auto set = [&](unsigned k, std::int32_t value) { scaled[k] = std::int64_t{value} * arrival[k]; };
    if (auto read = read_block_codes(reader, written, set); !read) {
        return read;
    }

    std::int32_t& predictor = kind == BlockKind::Cb ? predictors.cb : (kind == BlockKind::Cr ? predictors.cr
                                                                                             : predictors.luma);
    // |DC| stays below 31 x 512 + 512 (escape levels are at least -512), so 32 bits suffice.
    const std::int32_t dc = static_cast<std::int32_t>(scaled[0]) + predictor;
    if (kind == BlockKind::Y0 || chroma) {
        predictor = dc; // Y1 to Y3 are predicted from Y0 and leave the predictor alone
    }
    scaled[0] = std::int64_t{dc} * step[0];

    std::int32_t* plane = kind == BlockKind::Cb ? planes.cb.data()
                                                : (kind == BlockKind::Cr ? planes.cr.data() : planes.luma.data());
    const std::ptrdiff_t stride = chroma ? Planes::kChromaWidth : Planes::kLumaWidth;
    transform_into(scaled, written | 1u, plane + static_cast<std::ptrdiff_t>(y) * stride + x, stride);
    return {};
}

} // namespace

Quantisers make_quantisers(std::uint8_t scale, const std::array<std::uint8_t, 16>& luma,
                           const std::array<std::uint8_t, 16>& chroma)
{
    Quantisers q{scale, luma, chroma, {}, {}, {}, {}};
    for (std::size_t k = 0; k < 16; ++k) {
        q.luma_step[k] = std::int64_t{luma[k]} * scale;
        q.chroma_step[k] = std::int64_t{chroma[k]} * scale;
    }
    q.luma_arrival = q.luma_step;
    q.chroma_arrival = q.chroma_step;
    q.luma_arrival[0] = 1;
    q.chroma_arrival[0] = 1;
    return q;
}

Result<void, PictureError> read_coefficients(BitReader& reader, CoefficientBlock& block, std::uint16_t& written)
{
    block.fill(0);
    return read_block_codes(reader, written, [&](unsigned k, std::int32_t value) { block[k] = value; });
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
    std::uint16_t nonzero = 0;
    for (unsigned k = 0; k < 16; ++k) {
        nonzero |= scaled[k] != 0 ? static_cast<std::uint16_t>(1u << k) : 0;
    }
    SampleBlock out;
    transform_into(scaled, nonzero, out.data(), 4);
    return out;
}

Result<void, PictureError> decode_block(BitReader& reader, BlockKind kind, DcPredictors& predictors,
                                        const Quantisers& quantisers, Planes& planes, int x, int y)
{
    return decode_block_inline(reader, kind, predictors, quantisers, planes, x, y);
}

Result<void, PictureError> decode_macroblock_row(BitReader& reader, int row, const Quantisers& quantisers,
                                                 Planes& planes)
{
    // A local copy of the reader lets the compiler keep its window in registers for the row.
    BitReader local = reader;
    DcPredictors predictors; // all three start from 0 at every row marker
    Result<void, PictureError> result;
    const int y = 8 * row;
    for (int column = 0; column < 31; ++column) {
        // The six blocks in stream order, each at its top-left sample in its own plane.
        const int x = 8 * column;
        if (!(result = decode_block_inline(local, BlockKind::Y0, predictors, quantisers, planes, x, y)) ||
            !(result = decode_block_inline(local, BlockKind::Y1, predictors, quantisers, planes, x + 4, y)) ||
            !(result = decode_block_inline(local, BlockKind::Y2, predictors, quantisers, planes, x, y + 4)) ||
            !(result = decode_block_inline(local, BlockKind::Y3, predictors, quantisers, planes, x + 4, y + 4)) ||
            !(result = decode_block_inline(local, BlockKind::Cb, predictors, quantisers, planes, x / 2, y / 2)) ||
            !(result = decode_block_inline(local, BlockKind::Cr, predictors, quantisers, planes, x / 2, y / 2))) {
            break;
        }
    }
    reader = local;
    return result;
}

} // namespace marvex::ak8000
