#include "core/video/ak8000/picture.hpp"
#include "tests/support/picture_encoder.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace marvex {
namespace {

using test::BitWriter;

// Knobs for building a picture packet bit by bit, each a way of breaking or stretching it.
struct Build {
    void (*first_block)(BitWriter&) = nullptr; // replaces block 0 of row 0 when set
    std::uint32_t row0_marker = 0x401;
    std::uint32_t end_code = 33;
    unsigned extra_zero_bits = 0;  // zero bits after the end code, before padding to a byte
    std::size_t fill = 0;          // 0xFF bytes after the padding
    bool second_picture = false;   // a whole second picture after the first
    std::size_t truncate_to = 0;   // keep only this many bytes when nonzero
    std::uint8_t last_byte_or = 0; // OR into the final byte before the fill (nonzero padding)
};

std::vector<std::uint8_t> build(const Build& b)
{
    test::PictureContent content;
    content.scale = 1;
    BitWriter out;
    test::write_picture_header(out, content);
    for (int row = 0; row < 27; ++row) {
        out.put(row == 0 ? b.row0_marker : 0x401 + static_cast<std::uint32_t>(row), 19);
        for (int block = 0; block < 31 * 6; ++block) {
            if (row == 0 && block == 0 && b.first_block) {
                b.first_block(out);
            } else {
                test::write_end_of_block(out);
            }
        }
    }
    out.put(b.end_code, 14);
    out.put(0, b.extra_zero_bits);
    out.pad_to_byte();
    std::vector<std::uint8_t> packet = out.take();
    packet.back() |= b.last_byte_or;
    if (b.second_picture) {
        const auto again = test::encode_picture(content);
        packet.insert(packet.end(), again.begin(), again.end());
    }
    packet.insert(packet.end(), b.fill, 0xFF);
    if (b.truncate_to != 0) {
        packet.resize(b.truncate_to);
    }
    return packet;
}

std::vector<std::uint8_t> with_byte(std::size_t index, std::uint8_t value)
{
    auto packet = build({});
    packet[index] = value;
    return packet;
}

// Two level-1 codes and an end-of-block in place of a lone end-of-block: 6 bits more, so the
// picture's zero padding becomes 7 bits.
void two_codes(BitWriter& out)
{
    out.put_code("110110");
    test::write_end_of_block(out);
}

struct FailureCase {
    const char* name;
    std::vector<std::uint8_t> packet;
    PictureError error;
};

TEST(DecodePicture, EveryKindOfBrokenPacketFails)
{
    const FailureCase cases[] = {
        {"35 bytes", build({.truncate_to = 35}), PictureError::TooShort},
        {"start code", with_byte(0, 0x01), PictureError::BadStartCode},
        {"format 5", with_byte(2, 0x05), PictureError::BadFormat},
        {"scale 0", with_byte(3, 0x00), PictureError::ZeroQuantiserScale},
        {"row 0 marked 0x402", build({.row0_marker = 0x402}), PictureError::BadRowMarker},
        {"header only", build({.truncate_to = 36}), PictureError::BadRowMarker},
        {"nine zeros", build({.first_block = [](BitWriter& o) { o.put(0, 9); }}), PictureError::InvalidCode},
        {"run past 15",
         build({.first_block =
                    [](BitWriter& o) {
                        test::write_escape(o, 14, 5);
                        o.put_code("001100"); // run 2, level 1, sign +
                        test::write_end_of_block(o);
                    }}),
         PictureError::RunPastBlockEnd},
        {"cut inside the rows", build({.truncate_to = 400}), PictureError::InvalidCode},
        {"end code 34", build({.end_code = 34}), PictureError::BadEndCode},
        {"no end code", build({.truncate_to = 1356}), PictureError::BadEndCode},
        {"21 zero bits after the end code", build({.extra_zero_bits = 16}), PictureError::BadPadding},
        {"23 zero bits after the end code", build({.first_block = two_codes, .extra_zero_bits = 16}),
         PictureError::BadPadding},
        {"nonzero padding", build({.last_byte_or = 0x01}), PictureError::BadPadding},
        {"second picture", build({.second_picture = true}), PictureError::BadPadding},
        {"second picture then fill", build({.fill = 9, .second_picture = true}), PictureError::BadPadding},
    };
    for (const FailureCase& c : cases) {
        Planes planes;
        const auto result = decode_picture(c.packet, planes);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
}

TEST(DecodePicture, SignBitCutByTheEndOfThePacketFails)
{
    // Header, marker, one end-of-block and the 3-bit code 101 end exactly at byte 39: the sign bit
    // that must follow lies outside the packet.
    BitWriter out;
    test::write_picture_header(out, test::PictureContent{.scale = 1});
    test::write_row_marker(out, 0);
    test::write_end_of_block(out);
    out.put_code("101");
    ASSERT_EQ(out.bit_count(), 312u);
    const auto result = decode_picture(out.bytes());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), PictureError::EndOfData);
}

TEST(DecodePicture, PaddingUpTo15ZeroBitsAndFillAreAccepted)
{
    struct Case {
        const char* name;
        Build build;
    };
    // The all-end-of-block picture ends 5 bits before a byte boundary.
    const Case cases[] = {
        {"5 padding bits", {}},
        {"5 padding bits and fill", {.fill = 300}},
        {"13 zero bits", {.extra_zero_bits = 8}},
        {"7 padding bits and fill", {.first_block = two_codes, .fill = 4}},
        {"15 zero bits (the most) and fill", {.first_block = two_codes, .extra_zero_bits = 8, .fill = 4}},
    };
    for (const Case& c : cases) {
        Planes planes;
        EXPECT_TRUE(decode_picture(build(c.build), planes)) << c.name;
    }
}

} // namespace
} // namespace marvex
