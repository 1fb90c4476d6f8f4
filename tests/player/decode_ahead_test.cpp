// Decoding pictures ahead on a second thread changes nothing a player shows or counts: the same disc
// played with it on and off gives the same statistics, frame buffer and queue at every host frame,
// through jumps that leave the lookahead reader on the wrong path (one into the middle of a packet),
// a video reset, pictures that fail to decode, pictures served from the cache, an overflowing packet
// and a restored state.
#include "core/video/structure/payload_framing.hpp"
#include "tests/player/player_fixture.hpp"
#include "tests/support/picture_disc.hpp"
#include "tests/support/picture_encoder.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using namespace test;

// A picture that differs with `seed`, filled to exactly three sectors (an end sector's piece runs to
// the end of its payload).
std::vector<std::uint8_t> picture(int seed)
{
    PictureContent content;
    content.luma_q.fill(16);
    content.chroma_q.fill(16);
    content.block(seed / 31 % 27, seed % 31, 0)[0] = 16 + seed;
    content.block(26 - seed % 27, seed % 31, 4)[2] = 5;
    const std::vector<std::uint8_t> packet = test::encode_picture(content);
    constexpr std::size_t kThreeSectors = 3 * kConsideredPayloadBytes - 2 * kPiecePrefixBytes - kLastPiecePrefixBytes;
    return test::encode_picture(content, kThreeSectors - packet.size());
}

void add_packet(std::vector<SectorSpec>& disc, std::span<const std::uint8_t> packet)
{
    for (const auto& payload : test::picture_payloads(packet)) {
        disc.push_back(marker_sector(payload[0], std::span(payload).subspan(1)));
    }
}

// 70 different pictures (more than the cache holds), a video reset in the middle of the fortieth,
// two that fail to decode (one cut short, one with a broken row), one shown twice, and at the end
// a jump back into the middle of the second picture's sectors. Played on, it loops.
std::vector<SectorSpec> looping_disc()
{
    std::vector<SectorSpec> disc = blank_disc(3);
    LBA second_picture_middle = 0;
    for (int i = 0; i < 70; ++i) {
        std::vector<std::uint8_t> packet = picture(i);
        if (i == 20) {
            packet.resize(packet.size() / 3); // ends too early
        }
        if (i == 30) {
            packet[packet.size() / 2] ^= 0x5A; // a code or a row marker broken
        }
        if (i == 40) {
            const auto payloads = test::picture_payloads(packet);
            disc.push_back(marker_sector(payloads[0][0], std::span(payloads[0]).subspan(1)));
            disc.push_back(video_reset_sector()); // the partial packet goes
        }
        if (i == 1) {
            // Jump destinations fall on whole frames of five sectors: blank sectors up to one.
            while ((disc.size() + 1) % 5 != 0) {
                disc.push_back(blank_sector());
            }
            second_picture_middle = static_cast<LBA>(disc.size() + 1);
        }
        add_packet(disc, packet);
        if (i == 50) {
            add_packet(disc, picture(45)); // from the cache
        }
    }
    disc.push_back(command_sector(0x40, msf_for(second_picture_middle)));
    disc.insert(disc.end(), 5, blank_sector());
    return disc;
}

struct Seen {
    std::string stats;
    std::size_t queued;
    bool operator==(const Seen&) const = default;
};

// Plays `frames` host frames, saving the state at frame 100 and going back to it at frame 200.
std::vector<Seen> play(std::span<const SectorSpec> disc, bool ahead, std::uint64_t frames)
{
    Player player = player_with(disc);
    player.set_decode_ahead(ahead);
    EXPECT_EQ(player.decodes_ahead(), ahead);
    std::vector<Seen> seen;
    std::vector<std::uint8_t> saved;
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        if (player.step_frame() != StopReason::Ok) {
            break;
        }
        if (frame == 100) {
            saved = player.save_state();
        }
        if (frame == 200) {
            EXPECT_TRUE(player.restore_state(saved));
        }
        seen.push_back({player.stats_line(), player.queued_frames()});
    }
    return seen;
}

TEST(DecodeAhead, ShowsExactlyWhatDecodingInTurnShows)
{
    struct Case {
        const char* name;
        std::vector<SectorSpec> disc;
        std::uint64_t frames;
    };
    const std::vector<Case> cases{
        {"looping disc", looping_disc(), 600},
        {"pictures faster than shown, then an overflow", test::fast_pictures_disc(40, 20), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Seen> in_turn = play(c.disc, false, c.frames);
        const std::vector<Seen> ahead = play(c.disc, true, c.frames);
        ASSERT_EQ(ahead.size(), in_turn.size());
        for (std::size_t i = 0; i < ahead.size(); ++i) {
            ASSERT_EQ(ahead[i], in_turn[i])
                << "host frame " << i << ": " << ahead[i].stats << " against " << in_turn[i].stats;
        }
        // The run shows pictures and fails some, or it proves little.
        EXPECT_EQ(in_turn.back().stats.find("frames=0 "), std::string::npos) << in_turn.back().stats;
        EXPECT_EQ(in_turn.back().stats.find("failed=0 "), std::string::npos) << in_turn.back().stats;
    }
}

} // namespace
} // namespace marvex
