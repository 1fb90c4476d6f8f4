/*
 * Builds picture packets bit by bit for the decoder's tests, then cuts them into sector payloads.
 * encode_picture writes the header, then for 27 rows a marker and 186 blocks, then the end code,
 * all through one BitWriter, so the call order is the stream order. Each nonzero coefficient takes
 * a table code if one exists and an escape otherwise. picture_payloads works on the finished bytes
 * and knows nothing of their content.
 */
#include "tests/support/picture_encoder.hpp"

#include "core/video/ak8000/block.hpp"
#include "core/video/ak8000/code_table.hpp"
#include "core/video/structure/payload_framing.hpp"

#include <algorithm>
#include <cstdlib>

namespace marvex::test {

void write_end_of_block(BitWriter& out)
{
    out.put_code("01");
}

void write_escape(BitWriter& out, unsigned run, int level)
{
    out.put_code("001000");
    out.put(run, 4);
    // The mask keeps the low ten bits of the two's-complement level: -1 becomes 0x3FF.
    out.put(static_cast<std::uint32_t>(level) & 0x3FF, 10);
}

bool write_table_code(BitWriter& out, unsigned run, int level)
{
    const unsigned magnitude = static_cast<unsigned>(std::abs(level));
    for (const ak8000::CodeRow& row : ak8000::kCodeRows) {
        if (row.kind == ak8000::CodeKind::Regular && row.run == run && row.level == magnitude) {
            for (char c : row.bits) {
                out.put(c == '1' ? 1 : 0, 1);
            }
            out.put(level < 0 ? 1 : 0, 1);
            return true;
        }
    }
    // Nothing has been written at this point, so write_block can still emit an escape for the same
    // coefficient.
    return false;
}

void write_block(BitWriter& out, const CodedBlock& block, EscapeUse escapes)
{
    unsigned next = 0; // next scan position the decoder expects
    for (unsigned n = 0; n < 16; ++n) {
        const int value = block[ak8000::kZigzag[n]];
        if (value == 0) {
            continue;
        }
        // Zeros skipped since the last coded coefficient: values at scan positions 0 and 3 give
        // runs 0 and 2. An all-zero block leaves next at 0 and is just the end-of-block code.
        const unsigned run = n - next;
        if (escapes == EscapeUse::Always || !write_table_code(out, run, value)) {
            write_escape(out, run, value);
        }
        next = n + 1;
    }
    if (next != 16) {
        write_end_of_block(out);
    }
}

void write_picture_header(BitWriter& out, const PictureContent& content)
{
    out.put(0x400, 19);
    out.put(4, 5);
    out.put(content.scale, 8);
    for (std::uint8_t q : content.luma_q) {
        out.put(q, 8);
    }
    for (std::uint8_t q : content.chroma_q) {
        out.put(q, 8);
    }
}

void write_row_marker(BitWriter& out, int row)
{
    out.put(0x401 + static_cast<std::uint32_t>(row), 19);
}

void write_end_code(BitWriter& out)
{
    out.put(33, 14);
}

std::vector<std::uint8_t> encode_picture(const PictureContent& content, std::size_t fill, EscapeUse escapes)
{
    BitWriter out;
    write_picture_header(out, content);
    std::size_t block = 0;
    for (int row = 0; row < 27; ++row) {
        write_row_marker(out, row);
        for (int i = 0; i < 31 * kBlocksPerMacroblock; ++i) {
            write_block(out, content.blocks[block++], escapes);
        }
    }
    write_end_code(out);
    out.pad_to_byte();
    std::vector<std::uint8_t> packet = out.take();
    packet.insert(packet.end(), fill, 0xFF);
    return packet;
}

std::vector<std::vector<std::uint8_t>> picture_payloads(std::span<const std::uint8_t> packet)
{
    constexpr std::size_t kPiece = kConsideredPayloadBytes - kPiecePrefixBytes;
    constexpr std::size_t kLastPiece = kConsideredPayloadBytes - kLastPiecePrefixBytes;
    std::vector<std::vector<std::uint8_t>> payloads;
    std::size_t at = 0;
    // At least one 0xF1 piece comes first: an end sector with nothing collected is ignored.
    do {
        const std::size_t remaining = packet.size() - at;
        // Holding back one byte keeps the last piece from being empty: 4,061 bytes split into
        // 2,047, 2,013 and 1. A packet that would fit the last piece whole is halved instead, and
        // a single byte goes into the first piece.
        std::size_t size = remaining > kLastPiece ? std::min(kPiece, remaining - 1) : remaining / 2;
        if (size == 0) {
            size = remaining;
        }
        std::vector<std::uint8_t> payload{xa::kMarkerPictureData};
        payload.insert(payload.end(), packet.begin() + at, packet.begin() + at + size);
        payloads.push_back(std::move(payload));
        at += size;
    } while (packet.size() - at > kLastPiece);
    std::vector<std::uint8_t> last(kLastPiecePrefixBytes, 0x00);
    last[0] = xa::kMarkerPictureEnd;
    last.insert(last.end(), packet.begin() + at, packet.end());
    payloads.push_back(std::move(last));
    return payloads;
}

} // namespace marvex::test
