/*
 * Turns source planes into a packet, and coded levels back into the samples a player decodes, one
 * plane group at a time. Coefficients from transform_group go to code_group, whose result feeds
 * both reconstruct_group and write_packet; group_bits runs the same quantising pass only to count
 * bits. for_each_block gives them all one stream order, and slot numbers tie a block's
 * coefficients, levels and DC value together between passes. Reconstruction and the packet header
 * need the same matrix and scale that code_group was given, because CodedGroup does not record
 * them.
 */
#include "author/picture/plane_coder.hpp"

#include "author/picture/bit_writer.hpp"
#include "author/picture/block_coder.hpp"
#include "author/picture/code_table.hpp"
#include "author/picture/transform.hpp"
#include "core/video/ak8000/block.hpp"
#include "core/video/structure/picture_syntax.hpp"

#include <algorithm>

namespace marvex::author {
namespace {

// The values also index quantise_group's three predictors, so they must stay 0 to 2.
enum class Plane { Luma, Cb, Cr };

struct BlockPlace {
    Plane plane;
    bool updates_predictor; // Y0, Cb and Cr; Y1 to Y3 reuse the luma predictor Y0 left
    int x;
    int y;
    int slot; // the block's place among its group's blocks, in stream order
};

// Block `index` of macroblock (c, r) in stream order Y0, Y1, Y2, Y3, Cb, Cr.
BlockPlace place_of(int c, int r, int index)
{
    // With 31 columns, block 3 of macroblock (2, 1) has macroblock number 33, luma slot 4 * 33 + 3
    // = 135 and position (20, 12); block 5 has chroma slot 2 * 33 + 5 - 4 = 67 and position (8, 4)
    // in its own plane. Only the slot of the block's own group is meaningful.
    const int macroblock = r * kMacroblockColumns + c;
    const int luma = kLumaBlocksPerMacroblock * macroblock + index;
    const int chroma = kChromaBlocksPerMacroblock * macroblock + index - kLumaBlocksPerMacroblock;
    switch (index) {
    case 0:
        return {Plane::Luma, true, 8 * c, 8 * r, luma};
    case 1:
        return {Plane::Luma, false, 8 * c + 4, 8 * r, luma};
    case 2:
        return {Plane::Luma, false, 8 * c, 8 * r + 4, luma};
    case 3:
        return {Plane::Luma, false, 8 * c + 4, 8 * r + 4, luma};
    case 4:
        return {Plane::Cb, true, 4 * c, 4 * r, chroma};
    default:
        return {Plane::Cr, true, 4 * c, 4 * r, chroma};
    }
}

bool in_group(Plane plane, PlaneGroup group)
{
    return (plane == Plane::Luma) == (group == PlaneGroup::Luma);
}

// Calls visit(r, place) for every block in stream order, r being its macroblock row.
template <class Visit> void for_each_block(Visit&& visit)
{
    for (int r = 0; r < kMacroblockRows; ++r) {
        for (int c = 0; c < kMacroblockColumns; ++c) {
            for (int b = 0; b < kBlocksPerMacroblock; ++b) {
                visit(r, place_of(c, r, b));
            }
        }
    }
}

int stride_of(Plane plane)
{
    return plane == Plane::Luma ? kLumaWidth : kChromaWidth;
}

// Returns a reference, const when `planes` is const, so one helper serves both reading source
// planes and writing decoded ones.
template <class Planes> auto& plane_of(Planes& planes, Plane plane)
{
    return plane == Plane::Luma ? planes.luma : (plane == Plane::Cb ? planes.cb : planes.cr);
}

} // namespace

int group_block_count(PlaneGroup group)
{
    return kMacroblockRows * kMacroblockColumns *
           (group == PlaneGroup::Luma ? kLumaBlocksPerMacroblock : kChromaBlocksPerMacroblock);
}

// Leaves out the final zero padding, so a caller that wants bytes rounds the total up, as
// packet_bytes does.
std::uint64_t framing_bits()
{
    return kPictureHeaderBits + kPictureEndCodeBits + static_cast<std::uint64_t>(kMacroblockRows) * kRowMarkerBits;
}

std::vector<Block> transform_group(const SourcePlanes& planes, PlaneGroup group)
{
    std::vector<Block> blocks;
    transform_group(planes, group, blocks);
    return blocks;
}

void transform_group(const SourcePlanes& planes, PlaneGroup group, std::vector<Block>& blocks)
{
    // Old contents need no clearing, since the walk below assigns each slot of the group once.
    blocks.resize(group_block_count(group));
    for_each_block([&](int, const BlockPlace& at) {
        if (!in_group(at.plane, group)) {
            return;
        }
        const std::vector<double>& plane = plane_of(planes, at.plane);
        Block samples{};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                samples[4 * i + j] = plane[(at.y + i) * stride_of(at.plane) + at.x + j];
            }
        }
        blocks[at.slot] = forward_transform(samples);
    });
}

namespace {

// Quantises the group's blocks in stream order with DC prediction as the decoder undoes it, and
// hands each block (its slot, levels with the DC difference first, the DC value decoded) to `sink`.
template <class Sink>
void quantise_group(const std::vector<Block>& blocks, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix,
                    int scale, Sink&& sink)
{
    // One predictor per plane, in quantised DC levels rather than samples.
    std::array<std::int32_t, 3> predictor{};
    int last_row = -1;
    for_each_block([&](int r, const BlockPlace& at) {
        if (r != last_row) {
            predictor = {0, 0, 0}; // every row starts its predictors afresh
            last_row = r;
        }
        if (!in_group(at.plane, group)) {
            return;
        }
        LevelBlock levels = quantise_block(blocks[at.slot], matrix, scale);
        std::int32_t& pred = predictor[static_cast<int>(at.plane)];
        // The clamp keeps the difference codable. With a largest level of 511, a predictor of -300
        // and a wanted level of 300 give 511 instead of 600, and a decoded DC of 211.
        const std::int32_t difference = std::clamp(levels[0] - pred, kMinCodedLevel, kMaxCodedLevel);
        const std::int32_t dc = pred + difference;
        if (at.updates_predictor) {
            // The predictor takes the decoded DC, not the wanted one, so encoder and decoder stay
            // in step after a clamp. If Y0 decodes to 20 and Y1 to 23, Y1 is sent as 3, and Y2 is
            // still predicted from 20.
            pred = dc;
        }
        levels[0] = difference;
        sink(at.slot, levels, dc);
    });
}

} // namespace

CodedGroup code_group(const std::vector<Block>& blocks, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix,
                      int scale)
{
    CodedGroup out;
    code_group(blocks, group, matrix, scale, out);
    return out;
}

void code_group(const std::vector<Block>& blocks, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix,
                int scale, CodedGroup& out)
{
    out.coded.resize(group_block_count(group));
    out.dc.resize(group_block_count(group));
    // Bits are summed per block below, so a reused `out` must start from zero.
    out.bits = 0;
    quantise_group(blocks, group, matrix, scale, [&](int slot, const LevelBlock& levels, std::int32_t dc) {
        out.dc[slot] = dc;
        out.coded[slot] = levels;
        out.bits += static_cast<std::uint64_t>(block_bits(levels));
    });
}

std::uint64_t group_bits(const std::vector<Block>& blocks, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix,
                         int scale)
{
    std::uint64_t bits = 0;
    quantise_group(blocks, group, matrix, scale, [&](int, const LevelBlock& levels, std::int32_t) {
        bits += static_cast<std::uint64_t>(block_bits(levels));
    });
    return bits;
}

void reconstruct_group(const CodedGroup& coded, PlaneGroup group, const std::array<std::uint8_t, 16>& matrix, int scale,
                       DecodedPlanes& planes)
{
    for_each_block([&](int, const BlockPlace& at) {
        if (!in_group(at.plane, group)) {
            return;
        }
        ak8000::ScaledBlock x{};
        for (int k = 0; k < 16; ++k) {
            // Entry 0 of the coded levels is only a difference; the summed DC comes from `dc`,
            // which lets each block be rebuilt without replaying the prediction.
            const std::int64_t level = k == 0 ? coded.dc[at.slot] : coded.coded[at.slot][k];
            x[k] = level * matrix[k] * scale;
        }
        const ak8000::SampleBlock samples = ak8000::inverse_transform(x);
        std::vector<std::int32_t>& plane = plane_of(planes, at.plane);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // Writes by index without resizing, so `planes` must already have full size.
                // Planes of the other group stay untouched, so luma and chroma can be rebuilt into
                // the same object in either order.
                plane[(at.y + i) * stride_of(at.plane) + at.x + j] = samples[4 * i + j];
            }
        }
    });
}

std::vector<std::uint8_t> write_packet(const CodedGroup& luma, const CodedGroup& chroma, const Quantisation& q)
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
    // Starting at -1 makes row 0 count as new, so it gets its marker too. Markers fall where
    // quantise_group resets its predictors.
    int last_row = -1;
    for_each_block([&](int r, const BlockPlace& at) {
        if (r != last_row) {
            writer.put(kFirstRowMarker + static_cast<std::uint32_t>(r), kRowMarkerBits);
            last_row = r;
        }
        write_block(writer, at.plane == Plane::Luma ? luma.coded[at.slot] : chroma.coded[at.slot]);
    });
    writer.put(kPictureEndCode, kPictureEndCodeBits);
    return writer.finish();
}

} // namespace marvex::author
