#include "author/picture/picture_encoder.hpp"

#include "author/picture/bit_writer.hpp"
#include "author/picture/block_coder.hpp"
#include "author/picture/code_table.hpp"
#include "author/picture/colour.hpp"
#include "author/picture/transform.hpp"
#include "core/video/ak8000/block.hpp"
#include "core/video/structure/picture_syntax.hpp"
#include "core/video/video_decoder.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace marvex::author {
namespace {

constexpr int kBlocksPerMacroblock = 6;
constexpr int kBlockCount = kMacroblockRows * kMacroblockColumns * kBlocksPerMacroblock; // 5,022

enum class Plane { Luma, Cb, Cr };

struct BlockPlace {
    Plane plane;
    bool updates_predictor; // Y0, Cb and Cr; Y1 to Y3 reuse the luma predictor Y0 left
    int x;
    int y;
};

// Block `index` of macroblock (c, r) in stream order Y0, Y1, Y2, Y3, Cb, Cr.
BlockPlace place_of(int c, int r, int index)
{
    switch (index) {
    case 0:
        return {Plane::Luma, true, 8 * c, 8 * r};
    case 1:
        return {Plane::Luma, false, 8 * c + 4, 8 * r};
    case 2:
        return {Plane::Luma, false, 8 * c, 8 * r + 4};
    case 3:
        return {Plane::Luma, false, 8 * c + 4, 8 * r + 4};
    case 4:
        return {Plane::Cb, true, 4 * c, 4 * r};
    default:
        return {Plane::Cr, true, 4 * c, 4 * r};
    }
}

template <class Visit> void for_each_block(Visit&& visit)
{
    int n = 0;
    for (int r = 0; r < kMacroblockRows; ++r) {
        for (int c = 0; c < kMacroblockColumns; ++c) {
            for (int b = 0; b < kBlocksPerMacroblock; ++b) {
                visit(n++, r, place_of(c, r, b));
            }
        }
    }
}

int stride_of(Plane plane)
{
    return plane == Plane::Luma ? kLumaWidth : kChromaWidth;
}

// Transform coefficients of every block in stream order.
std::vector<Block> transform_picture(const SourcePlanes& planes)
{
    std::vector<Block> blocks(kBlockCount);
    for_each_block([&](int n, int, const BlockPlace& at) {
        const std::vector<double>& plane =
            at.plane == Plane::Luma ? planes.luma : (at.plane == Plane::Cb ? planes.cb : planes.cr);
        Block samples{};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                samples[4 * i + j] = plane[(at.y + i) * stride_of(at.plane) + at.x + j];
            }
        }
        blocks[n] = forward_transform(samples);
    });
    return blocks;
}

struct CodedPicture {
    std::vector<LevelBlock> coded; // coefficient 0 holds the DC difference
    std::vector<std::int32_t> dc;  // the DC value the decoder arrives at
    std::uint64_t bits = 0;
};

CodedPicture code_picture(const std::vector<Block>& blocks, const Quantisation& q)
{
    CodedPicture out{std::vector<LevelBlock>(kBlockCount), std::vector<std::int32_t>(kBlockCount), 0};
    std::array<std::int32_t, 3> predictor{};
    std::uint64_t bits = kPictureHeaderBits + kPictureEndCodeBits;
    int last_row = -1;
    for_each_block([&](int n, int r, const BlockPlace& at) {
        if (r != last_row) {
            predictor = {0, 0, 0};
            bits += kRowMarkerBits;
            last_row = r;
        }
        const auto& matrix = at.plane == Plane::Luma ? q.luma : q.chroma;
        LevelBlock levels = quantise_block(blocks[n], matrix, q.scale);
        std::int32_t& pred = predictor[static_cast<int>(at.plane)];
        const std::int32_t difference = std::clamp(levels[0] - pred, kMinCodedLevel, kMaxCodedLevel);
        out.dc[n] = pred + difference;
        if (at.updates_predictor) {
            pred = out.dc[n];
        }
        levels[0] = difference;
        bits += static_cast<std::uint64_t>(block_bits(levels));
        out.coded[n] = levels;
    });
    out.bits = bits;
    return out;
}

std::vector<std::uint8_t> write_packet(const CodedPicture& coded, const Quantisation& q)
{
    BitWriter writer;
    writer.put(kPictureStartCode, kPictureStartCodeBits);
    writer.put(kPictureFormat, kPictureFormatBits);
    writer.put(q.scale, kQuantiserScaleBits);
    for (std::uint8_t v : q.luma) {
        writer.put(v, 8);
    }
    for (std::uint8_t v : q.chroma) {
        writer.put(v, 8);
    }
    int last_row = -1;
    for_each_block([&](int n, int r, const BlockPlace&) {
        if (r != last_row) {
            writer.put(kFirstRowMarker + static_cast<std::uint32_t>(r), kRowMarkerBits);
            last_row = r;
        }
        write_block(writer, coded.coded[n]);
    });
    writer.put(kPictureEndCode, kPictureEndCodeBits);
    return writer.finish();
}

// The planes a player decodes from the packet, worked out from the levels with the player's own
// inverse transform.
DecodedPlanes reconstruct(const CodedPicture& coded, const Quantisation& q)
{
    DecodedPlanes planes;
    for_each_block([&](int n, int, const BlockPlace& at) {
        const auto& matrix = at.plane == Plane::Luma ? q.luma : q.chroma;
        ak8000::ScaledBlock x{};
        for (int k = 0; k < 16; ++k) {
            const std::int64_t level = k == 0 ? coded.dc[n] : coded.coded[n][k];
            x[k] = level * matrix[k] * q.scale;
        }
        const ak8000::SampleBlock samples = ak8000::inverse_transform(x);
        std::vector<std::int32_t>& plane =
            at.plane == Plane::Luma ? planes.luma : (at.plane == Plane::Cb ? planes.cb : planes.cr);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                plane[(at.y + i) * stride_of(at.plane) + at.x + j] = samples[4 * i + j];
            }
        }
    });
    return planes;
}

std::size_t packet_bytes(std::uint64_t bits)
{
    return static_cast<std::size_t>((bits + 7) / 8);
}

} // namespace

int scale_for_quality(int quality)
{
    // Quality 100 gives scale 8, the finest at which every coefficient of any picture still fits the
    // coded range (the steps 16 x 8 = 128 keep DC differences and AC levels within -512..511);
    // quality 50 gives 16, and below 50 the scale doubles every 12.5 steps.
    const int q = std::clamp(quality, 1, 100);
    const double scale =
        q >= kDefaultQuality ? 8.0 * std::exp2((100 - q) / 50.0) : 16.0 * std::exp2((kDefaultQuality - q) / 12.5);
    return std::clamp(static_cast<int>(std::lround(scale)), 8, 255);
}

Quantisation quantisation_for_scale(int scale)
{
    Quantisation q;
    q.scale = static_cast<std::uint8_t>(std::clamp(scale, 1, 255));
    q.luma.fill(16);
    q.chroma.fill(32);
    return q;
}

EncodedPicture encode_planes(const SourcePlanes& planes, const Quantisation& quantisation)
{
    const CodedPicture coded = code_picture(transform_picture(planes), quantisation);
    return {write_packet(coded, quantisation), reconstruct(coded, quantisation), quantisation};
}

Result<EncodedPicture, std::string> encode_picture(const RgbImage& image, const PictureSettings& settings)
{
    if (image.width != kLumaWidth || image.height != kLumaHeight ||
        image.rgb.size() != static_cast<std::size_t>(kLumaWidth * kLumaHeight * 3)) {
        return fail(fmt::format("picture is {} x {}, expected 248 x 216", image.width, image.height));
    }
    const std::vector<Block> blocks = transform_picture(rgb_to_planes(image));
    const std::size_t budget =
        settings.max_bytes == 0 ? kMaxPacketBytes : std::min(settings.max_bytes, kMaxPacketBytes);
    const auto fits = [&](int scale) {
        return packet_bytes(code_picture(blocks, quantisation_for_scale(scale)).bits) <= budget;
    };
    int scale = scale_for_quality(settings.quality);
    if (!fits(scale)) {
        if (!fits(255)) {
            return fail(fmt::format("picture does not fit in {} bytes even at the coarsest quantiser scale", budget));
        }
        // The size falls as the scale grows: find the smallest scale that fits.
        int lo = scale; // does not fit
        int hi = 255;   // fits
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (fits(mid) ? hi : lo) = mid;
        }
        scale = hi;
    }
    const Quantisation q = quantisation_for_scale(scale);
    const CodedPicture coded = code_picture(blocks, q);
    return EncodedPicture{write_packet(coded, q), reconstruct(coded, q), q};
}

} // namespace marvex::author
