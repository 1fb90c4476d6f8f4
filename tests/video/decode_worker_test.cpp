#include "core/common/crc32.hpp"
#include "core/video/decode_worker.hpp"
#include "tests/support/picture_encoder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace marvex {
namespace {

using test::PictureContent;

std::vector<std::uint8_t> picture(int seed)
{
    PictureContent content;
    content.luma_q.fill(16);
    content.chroma_q.fill(16);
    content.block(seed % 27, seed % 31, seed % 6)[0] = 40 + seed;
    content.block(26 - seed % 27, 30 - seed % 31, 0)[1] = -3 - seed;
    return test::encode_picture(content);
}

// A packet cut in half: it fails to decode.
std::vector<std::uint8_t> broken_picture()
{
    std::vector<std::uint8_t> packet = picture(9);
    packet.resize(packet.size() / 2);
    return packet;
}

// What the player would get decoding the packet itself.
DecodedPicture decoded_here(const std::vector<std::uint8_t>& packet)
{
    Planes planes;
    return decode_to_frame(packet, planes);
}

void expect_same(const std::optional<DecodedPicture>& got, const DecodedPicture& expected)
{
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->has_value(), expected.has_value());
    if (expected) {
        EXPECT_TRUE(**got == *expected) << "a different picture";
    } else {
        EXPECT_EQ(got->error(), expected.error());
    }
}

// Every packet handed over comes back as the picture decoding it here gives, however far the worker
// has got, in the order the player takes them, including one that fails; packets the player went
// past are dropped.
TEST(DecodeWorker, HandsBackWhatDecodingGivesAndDropsPassedPackets)
{
    struct Case {
        const char* name;
        std::vector<int> taken; // indices into the packets handed over, in the order taken
        std::vector<std::size_t> pending_after;
    };
    const std::vector<Case> cases{
        {"all in order", {0, 1, 2}, {2, 1, 0}},
        {"the second skipped", {0, 2}, {2, 0}},
        {"the broken one first", {1, 2}, {1, 0}},
        {"only the last", {2}, {0}},
    };
    const std::vector<std::vector<std::uint8_t>> packets{picture(1), broken_picture(), picture(2)};
    ASSERT_TRUE(decoded_here(packets[0]) && decoded_here(packets[2]));
    ASSERT_FALSE(decoded_here(packets[1]));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeWorker ahead;
        ahead.set_enabled(true);
        for (const auto& packet : packets) {
            ahead.submit(crc32(packet), packet);
        }
        EXPECT_EQ(ahead.pending(), packets.size());
        Planes planes;
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            const auto& packet = packets[static_cast<std::size_t>(c.taken[i])];
            expect_same(ahead.take(crc32(packet), packet, planes), decoded_here(packet));
            EXPECT_EQ(ahead.pending(), c.pending_after[i]);
        }
    }
}

// A packet never handed over is not found, and nothing handed over is dropped for it; neither is a
// packet whose key matches but whose bytes differ.
TEST(DecodeWorker, PacketNotHandedOverIsNotFound)
{
    DecodeWorker ahead;
    ahead.set_enabled(true);
    const auto first = picture(3);
    ahead.submit(crc32(first), first);
    Planes planes;
    const auto other = picture(4);
    EXPECT_FALSE(ahead.take(crc32(other), other, planes).has_value());
    EXPECT_FALSE(ahead.take(crc32(first), other, planes).has_value());
    EXPECT_EQ(ahead.pending(), 1u);
    // Its key is found by its bytes alone: not for other bytes, even of the same length.
    auto altered = first;
    altered[altered.size() / 2] ^= 1;
    EXPECT_FALSE(ahead.key_of(other).has_value());
    EXPECT_FALSE(ahead.key_of(altered).has_value());
    EXPECT_EQ(ahead.key_of(first), std::optional<std::uint32_t>(crc32(first)));
    EXPECT_EQ(ahead.pending(), 1u);
    expect_same(ahead.take(crc32(first), first, planes), decoded_here(first));
}

// Turned off it takes nothing; a copy starts with no packets but the same setting; drop() forgets.
TEST(DecodeWorker, OffCopiesAndDrop)
{
    const auto packet = picture(5);
    Planes planes;

    DecodeWorker off;
    off.set_enabled(false);
    off.submit(crc32(packet), packet);
    EXPECT_EQ(off.pending(), 0u);
    EXPECT_FALSE(off.take(crc32(packet), packet, planes).has_value());
    EXPECT_FALSE(DecodeWorker(off).enabled());

    DecodeWorker on;
    on.set_enabled(true);
    on.submit(crc32(packet), packet);
    const DecodeWorker copy(on);
    EXPECT_TRUE(copy.enabled());
    EXPECT_EQ(copy.pending(), 0u);
    EXPECT_EQ(on.pending(), 1u);
    on.drop();
    EXPECT_EQ(on.pending(), 0u);
    EXPECT_FALSE(on.take(crc32(packet), packet, planes).has_value());
    // Turning it off forgets what was handed over.
    on.submit(crc32(packet), packet);
    on.set_enabled(false);
    EXPECT_EQ(on.pending(), 0u);
}

} // namespace
} // namespace marvex
