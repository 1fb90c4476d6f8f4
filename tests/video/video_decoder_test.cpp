/*
 * Feeds sector payloads to a video decoder and checks the state it leaves: queued frames, failure
 * count, collected packet bytes and cache entries. The helpers build an encoded picture, split it
 * into payloads and push them in order, and the End payload is what closes a packet and triggers
 * decoding. Payloads of plain filler, pushed as Continue, grow the packet by an exact amount
 * without closing it. Each test makes its own decoder, so counts start from zero.
 */
#include "core/video/video_decoder.hpp"
#include "tests/support/picture_encoder.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using test::PictureContent;

// A valid picture whose content depends on `seed`, so different seeds give different packets.
std::vector<std::uint8_t> picture(int seed)
{
    PictureContent content;
    content.scale = 1;
    content.luma_q.fill(16);
    content.chroma_q.fill(16);
    // Seed picks both the place and the value: seed 40 gives indices 1 and 9 and the value 56. The
    // value is never zero for seeds from 0 up, so seed 0 also alters the picture.
    content.block(seed / 31 % 27, seed % 31, 0)[0] = 16 + seed;
    return test::encode_picture(content);
}

// Delivers a whole packet, however damaged its contents, so that the decoder sees exactly one End
// per call.
void push_packet(VideoDecoder& decoder, std::span<const std::uint8_t> packet)
{
    for (const auto& payload : test::picture_payloads(packet)) {
        // The first byte of a payload marks its type, and 0xF2 is taken as the closing one.
        const bool last = payload[0] == 0xF2;
        decoder.push_video_sector(last ? VideoSectorKind::End : VideoSectorKind::Continue, payload);
    }
}

// The extra byte is the 0xF1 marker, which the decoder does not collect, so the packet grows by
// exactly `bytes`.
std::vector<std::uint8_t> piece_payload(std::size_t bytes)
{
    std::vector<std::uint8_t> payload(bytes + 1, 0x00);
    payload[0] = 0xF1;
    return payload;
}

TEST(VideoDecoder, PacketAssembledFromSectorsIsDecodedAndQueued)
{
    VideoDecoder decoder;
    const auto packet = picture(3);
    ASSERT_GT(test::picture_payloads(packet).size(), 1u);
    push_packet(decoder, packet);
    ASSERT_EQ(decoder.frame_queue().size(), 1u);
    EXPECT_EQ(decoder.frame_queue().front()->size(), kRgbFrameBytes);
    EXPECT_EQ(decoder.failed_pictures(), 0u);
    EXPECT_EQ(decoder.packet_size(), 0u);
    EXPECT_EQ(decoder.cache_size(), 1u);
}

TEST(VideoDecoder, PayloadFraming)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        std::size_t appended;
    };
    std::vector<std::uint8_t> long_f1(2352, 0x11);
    long_f1[0] = 0xF1;
    std::vector<std::uint8_t> f2_30(30, 0x00);
    f2_30[0] = 0xF2;
    std::vector<std::uint8_t> f2_35(35, 0x00);
    f2_35[0] = 0xF2;
    std::vector<std::uint8_t> f2_2324(2324, 0x00);
    f2_2324[0] = 0xF2;
    // An F1 payload is used up to byte 2,048 and loses its marker, giving 2,047. An F2 payload has
    // the same limit but loses 35 bytes, giving 2,013, so one of 35 bytes or fewer adds nothing.
    const Case cases[] = {
        {"F1 with 2,352 bytes", long_f1, 2047},      {"F2 with 30 bytes", f2_30, 0}, {"F2 with 35 bytes", f2_35, 0},
        {"F2 with 2,324 bytes", f2_2324, 2048 - 35}, {"F3", {0xF3, 1, 2, 3}, 0},     {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        VideoDecoder decoder;
        // With 10 bytes already there, a payload that adds nothing can be told from one that
        // clears the packet. Pushing F2 as Continue keeps the packet open, so its size can be
        // read.
        decoder.push_video_sector(VideoSectorKind::Continue, piece_payload(10)); // something collected
        decoder.push_video_sector(VideoSectorKind::Continue, c.payload);
        EXPECT_EQ(decoder.packet_size(), 10 + c.appended) << c.name;
    }
}

TEST(VideoDecoder, EndWithNothingCollectedIsIgnored)
{
    VideoDecoder decoder;
    decoder.push_video_sector(VideoSectorKind::Reset, {});
    const auto payloads = test::picture_payloads(picture(0));
    // A lone closing sector, as after joining a stream midway, counts neither as a picture nor as
    // a failure.
    decoder.push_video_sector(VideoSectorKind::End, payloads.back());
    EXPECT_EQ(decoder.failed_pictures(), 0u);
    EXPECT_TRUE(decoder.frame_queue().empty());
    EXPECT_EQ(decoder.packet_size(), 0u);
}

TEST(VideoDecoder, OverflowFailsOnePacketAndTheNextDecodes)
{
    VideoDecoder decoder;
    std::size_t total = 0;
    // Fills the packet to one byte below the limit: 128 pieces of 2,047 bytes make 262,016, and a
    // last one of 127 makes 262,143.
    while (total < kMaxPacketBytes - 1) {
        const std::size_t piece = std::min<std::size_t>(2047, kMaxPacketBytes - 1 - total);
        decoder.push_video_sector(VideoSectorKind::Continue, piece_payload(piece));
        total += piece;
    }
    ASSERT_EQ(decoder.packet_size(), 262143u);
    EXPECT_FALSE(decoder.overflowed());
    // Two bytes would pass the limit by one. The piece is refused whole, not cut to fit, so the
    // size stays put.
    decoder.push_video_sector(VideoSectorKind::Continue, piece_payload(2));
    EXPECT_TRUE(decoder.overflowed());
    EXPECT_EQ(decoder.packet_size(), 262143u);
    decoder.push_video_sector(VideoSectorKind::Continue, piece_payload(1)); // would fit, but the packet is spoilt
    EXPECT_EQ(decoder.packet_size(), 262143u);
    // The failure is counted only here, when the packet ends, and the overflow mark is cleared
    // with it.
    decoder.push_video_sector(VideoSectorKind::End, test::picture_payloads(picture(0)).back());
    EXPECT_EQ(decoder.failed_pictures(), 1u);
    EXPECT_FALSE(decoder.overflowed());
    EXPECT_EQ(decoder.packet_size(), 0u);
    push_packet(decoder, picture(0));
    EXPECT_EQ(decoder.frame_queue().size(), 1u);
    EXPECT_EQ(decoder.failed_pictures(), 1u);
}

TEST(VideoDecoder, PacketsThatFailTheFirstChecksOrDecodingCountOnce)
{
    auto short_packet = picture(0);
    short_packet.resize(43); // starts 0x00 0x80 0x04 but is one byte short of 44
    auto wrong_start = picture(0);
    wrong_start[2] = 0x05;
    auto broken = picture(0);
    // Long enough and with the right start, so this one gets past the first checks and fails in
    // decoding.
    broken.resize(broken.size() - 3);
    for (const auto* packet : {&short_packet, &wrong_start, &broken}) {
        VideoDecoder decoder;
        push_packet(decoder, *packet);
        EXPECT_EQ(decoder.failed_pictures(), 1u);
        EXPECT_TRUE(decoder.frame_queue().empty());
        EXPECT_EQ(decoder.cache_size(), 0u);
    }
}

TEST(VideoDecoder, RepeatedPacketIsServedFromTheCache)
{
    VideoDecoder decoder;
    push_packet(decoder, picture(5));
    push_packet(decoder, picture(5));
    ASSERT_EQ(decoder.frame_queue().size(), 2u);
    EXPECT_EQ(decoder.frame_queue()[0], decoder.frame_queue()[1]);
    EXPECT_EQ(decoder.cache_size(), 1u);
}

TEST(VideoDecoder, CacheEmptiesItselfAtSixtyFourEntries)
{
    VideoDecoder decoder;
    for (int seed = 0; seed < 64; ++seed) {
        push_packet(decoder, picture(seed));
    }
    EXPECT_EQ(decoder.cache_size(), 64u);
    // The 65th distinct picture finds the cache full, so all 64 entries go and only this one
    // remains.
    push_packet(decoder, picture(64));
    EXPECT_EQ(decoder.cache_size(), 1u);
    push_packet(decoder, picture(0)); // decoded again: a second entry appears
    EXPECT_EQ(decoder.cache_size(), 2u);
    EXPECT_EQ(decoder.frame_queue().size(), 66u);
    EXPECT_EQ(decoder.frame_queue().front(), decoder.frame_queue().back());
}

TEST(VideoDecoder, FailedPacketIsNeverCached)
{
    VideoDecoder decoder;
    auto broken = picture(1);
    broken.resize(broken.size() - 3);
    push_packet(decoder, broken);
    // Pushing the same bytes again counts a second failure, so the first result was not
    // remembered.
    push_packet(decoder, broken);
    EXPECT_EQ(decoder.failed_pictures(), 2u);
    EXPECT_EQ(decoder.cache_size(), 0u);
}

TEST(VideoDecoder, ResetDropsQueueAndPartialPacketButKeepsCacheAndCounter)
{
    VideoDecoder decoder;
    auto broken = picture(9);
    // Still above the 44-byte minimum, but far too short to decode, which sets the failure counter
    // to 1 before the reset.
    broken.resize(100);
    push_packet(decoder, broken);
    for (int seed = 0; seed < 3; ++seed) {
        push_packet(decoder, picture(seed));
    }
    // Leaves a packet open, so the reset has something partial to drop; dropping it does not add a
    // failure.
    decoder.push_video_sector(VideoSectorKind::Continue, piece_payload(50));
    ASSERT_EQ(decoder.frame_queue().size(), 3u);
    decoder.push_video_sector(VideoSectorKind::Reset, std::vector<std::uint8_t>{0xF3, 0, 0});
    EXPECT_TRUE(decoder.frame_queue().empty());
    EXPECT_EQ(decoder.packet_size(), 0u);
    EXPECT_EQ(decoder.cache_size(), 3u);
    EXPECT_EQ(decoder.failed_pictures(), 1u);
    push_packet(decoder, picture(1));
    EXPECT_EQ(decoder.frame_queue().size(), 1u);
    EXPECT_EQ(decoder.cache_size(), 3u); // served from the cache, nothing added
}

} // namespace
} // namespace marvex
