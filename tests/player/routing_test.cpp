// Routing of one sector by subheader, marker byte and file number, and what each class does.
#include "tests/player/player_fixture.hpp"

#include "core/common/crc32.hpp"
#include "tests/support/picture_encoder.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using namespace test;

struct RouteCase {
    const char* name;
    author::Subheader subheader;
    std::uint8_t marker; // first data byte
    std::uint64_t video_sec;
    std::uint64_t audio_sec;
    std::uint64_t interactive;
    std::size_t samples;
    bool end;
};

// Each case is the first of three sectors; one step routes it and a blank one.
TEST(Routing, ClassesByTheRulesInOrder)
{
    const RouteCase cases[] = {
        {"audio bit, form 2", {1, 1, 0x64, 0}, 0x00, 0, 1, 0, 2 * 4704, false},
        {"audio bit, form 1: counted, no samples", {1, 1, 0x44, 0}, 0x00, 0, 1, 0, 0, false},
        {"audio bit beats a data marker", {1, 0, 0x6C, 0}, 0xF1, 0, 1, 0, 2 * 4704, false},
        {"audio on any file and channel", {9, 7, 0x64, 1}, 0x00, 0, 1, 0, 2 * 2352, false},
        {"F1 on channel 0", {1, 0, 0x48, 0}, 0xF1, 1, 0, 0, 0, false},
        {"F1 on channel 1 with file 0x61", {0x61, 1, 0x48, 0}, 0xF1, 1, 0, 0, 0, false},
        {"F1 on channel 1 with file 0x20", {0x20, 1, 0x48, 0}, 0xF1, 0, 0, 0, 0, false},
        {"channel 0 data, other marker, file 0x61", {0x61, 0, 0x48, 0}, 0x00, 0, 0, 0, 0, false},
        {"not data, file 0x61", {0x61, 0, 0x40, 0}, 0x00, 1, 0, 0, 0, false},
        {"file 0x62, form 2", {0x62, 3, 0x60, 0}, 0x00, 0, 1, 0, 2 * 4704, false},
        {"file 0x62, form 1", {0x62, 3, 0x40, 0}, 0x00, 0, 1, 0, 0, false},
        {"F2 end: no count", {1, 0, 0x48, 0}, 0xF2, 0, 0, 0, 0, false},
        {"F2 end of record: command", {1, 0, 0x49, 0}, 0xF2, 0, 0, 1, 0, false},
        {"F2 on channel 2: dropped", {1, 2, 0x49, 0}, 0xF2, 0, 0, 0, 0, false},
        {"end of file with file 1", {1, 0, 0x89, 0}, 0x00, 0, 0, 0, 0, true},
        {"end of file with file 0", {0, 0, 0x89, 0}, 0x00, 0, 0, 0, 0, false},
        {"end of file on a picture sector", {1, 0, 0xC8, 0}, 0xF1, 1, 0, 0, 0, true},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto disc = blank_disc(3);
        disc[0] = SectorSpec{c.subheader, std::vector<std::uint8_t>(2324, 0)};
        disc[0].data[0] = c.marker;
        Player player = player_with(disc);
        LogCapture log; // commands with all-zero destinations are ignored commands
        const StopReason reason = player.step_frame();
        EXPECT_EQ(player.video_sec(), c.video_sec);
        EXPECT_EQ(player.audio_sec(), c.audio_sec);
        EXPECT_EQ(player.interactive(), c.interactive);
        EXPECT_EQ(player.audio_samples().size(), c.samples);
        EXPECT_EQ(player.end_reached(), c.end);
        EXPECT_EQ(reason, c.end ? StopReason::EndOfDisc : StopReason::Ok);
    }
}

// Empty payloads (which no disc image produces) are never looked at for a marker.
TEST(Routing, EmptyAndShortPayloads)
{
    Player player = player_with(blank_disc(3));
    SectorPacket packet;
    packet.submode = 0x48;
    EXPECT_EQ(player.route_sector(packet), CommandOutcome::Continue);
    packet.file = 0x61;
    EXPECT_EQ(player.route_sector(packet), CommandOutcome::Continue);
    EXPECT_EQ(player.video_sec(), 1u);
    packet.submode = 0x04;
    const std::vector<std::uint8_t> short_sound(2303, 0);
    packet.payload = short_sound;
    EXPECT_EQ(player.route_sector(packet), CommandOutcome::Continue);
    EXPECT_EQ(player.audio_sec(), 1u);
    EXPECT_TRUE(player.audio_samples().empty());
}

std::uint32_t crc32_of(const FrameBuffer& fb)
{
    return crc32(std::span(reinterpret_cast<const std::uint8_t*>(fb.pixels.data()), fb.pixels.size() * 4));
}

class RoutingPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pictures = picture_sectors_from_image(MARVEX_TEST_DATA_DIR "/slideshow/slideshow.bin", 3);
        ASSERT_EQ(m_pictures.size(), 3u);
    }
    // The pieces of picture `i` with `between` inserted before its end sector.
    std::vector<SectorSpec> picture_with(std::size_t i, const SectorSpec& between) const
    {
        auto sectors = m_pictures[i];
        sectors.insert(sectors.end() - 1, between);
        return sectors;
    }
    static std::uint64_t play_out(Player& player)
    {
        for (int i = 0; i < 50 && player.step_frame() == StopReason::Ok; ++i) {
        }
        return player.frames();
    }
    std::vector<std::vector<SectorSpec>> m_pictures;
};

// F3 drops the partial packet (so the end sector has nothing to finish); a filler F3 does not.
TEST_F(RoutingPictures, FillerIsDroppedAndResetDropsThePacket)
{
    Player filler = player_with(picture_with(0, filler_sector()));
    EXPECT_EQ(play_out(filler), 1u);
    EXPECT_EQ(filler.failed_pictures(), 0u);

    Player reset = player_with(picture_with(0, video_reset_sector()));
    EXPECT_EQ(play_out(reset), 0u);
    EXPECT_EQ(reset.failed_pictures(), 0u);

    // One byte that is not 0xFF in 3..2047 makes the filler a reset.
    SectorSpec almost = filler_sector();
    almost.data[2047] = 0xFE;
    Player almost_filler = player_with(picture_with(0, almost));
    EXPECT_EQ(play_out(almost_filler), 0u);
    // Bytes 1 and 2 do not matter.
    SectorSpec other = filler_sector();
    other.data[1] = 0;
    other.data[2] = 0;
    Player other_filler = player_with(picture_with(0, other));
    EXPECT_EQ(play_out(other_filler), 1u);
}

// Frames are shown one per step, oldest first; the picture end sector is not a video sector.
TEST_F(RoutingPictures, PicturesAreShownInOrderOnePerStep)
{
    std::vector<std::uint32_t> alone; // each picture's checksum when it is the only one on a disc
    std::vector<SectorSpec> disc;
    std::uint64_t data_sectors = 0;
    for (const auto& picture : m_pictures) {
        Player single = player_with(picture);
        ASSERT_EQ(play_out(single), 1u);
        alone.push_back(crc32_of(single.frame_buffer()));
        disc.insert(disc.end(), picture.begin(), picture.end());
        data_sectors += picture.size() - 1;
    }
    ASSERT_NE(alone[0], alone[1]);
    ASSERT_NE(alone[1], alone[2]);
    Player player = player_with(disc);
    std::vector<std::uint32_t> shown;
    StopReason reason = StopReason::Ok;
    while (reason == StopReason::Ok) {
        const std::uint64_t before = player.frames();
        reason = player.step_frame();
        ASSERT_LE(player.frames(), before + 1);
        if (player.frames() > before) {
            shown.push_back(crc32_of(player.frame_buffer()));
        }
    }
    EXPECT_EQ(shown, alone);
    EXPECT_EQ(player.video_sec(), data_sectors);
    EXPECT_EQ(player.failed_pictures(), 0u);
}

// A command sector shows the decoded picture at once, before its jump empties the queue.
TEST_F(RoutingPictures, CommandShowsTheNewestFrameBeforeItsJump)
{
    // Steps read 2, 3, 2, 3 ... sectors, so steps begin at indexes 0, 2, 5, 7, 10 ... The end sector
    // (last of the picture) and the command after it must not straddle such a start.
    const auto step_starts_at = [](std::size_t index) {
        std::size_t start = 0;
        for (std::size_t step = 0; start < index; ++step) {
            start += (step % 2 == 0) ? 2 : 3;
        }
        return start == index;
    };
    auto disc = m_pictures[0];
    if (step_starts_at(disc.size())) {
        disc.insert(disc.begin(), blank_sector());
    }
    disc.push_back(command_sector(0x40, msf_for(20))); // forward jump
    while (disc.size() < 30) {
        disc.push_back(blank_sector());
    }
    Player player = player_with(disc);
    Player reference = player_with(m_pictures[0]);
    ASSERT_EQ(play_out(reference), 1u);
    while (player.read_lba() < 20 && player.step_frame() == StopReason::Ok) {
    }
    EXPECT_EQ(player.frames(), 1u);
    EXPECT_EQ(crc32_of(player.frame_buffer()), crc32_of(reference.frame_buffer()));
    EXPECT_EQ(player.interactive(), 1u);
}

// The payloads of a picture in two sectors: a full 0xF1 piece of 2,047 bytes (a shorter one would
// be padded with zeros inside the packet) and an end sector with the last 100 bytes, the rest of
// it 0xFF fill. The packet is filled up with 0xFF after its end code to reach that size.
std::array<std::vector<std::uint8_t>, 2> two_sector_picture(const PictureContent& content)
{
    const std::size_t bare = encode_picture(content).size();
    const auto packet = encode_picture(content, 2047 + 100 - bare);
    std::vector<std::uint8_t> first(2048, 0xF1);
    std::copy(packet.begin(), packet.begin() + 2047, first.begin() + 1);
    // The end sector's bytes after the packet are 0xFF fill, not zero padding.
    std::vector<std::uint8_t> last(2048, 0xFF);
    std::fill(last.begin(), last.begin() + 35, 0);
    last[0] = 0xF2;
    std::copy(packet.begin() + 2047, packet.end(), last.begin() + 35);
    return {first, last};
}

// Two small pictures end in one step: A by its end sector, B by a command sector whose payload
// carries B's last piece after the command bytes. The command shows B at once and drops A.
TEST(RoutingSmallPictures, CommandShowsTheNewestOfTwoQueuedFrames)
{
    const auto a = two_sector_picture(PictureContent{});
    PictureContent lit;
    lit.luma_q.fill(8);
    lit.block(0, 0, 0)[0] = 40;
    const auto b = two_sector_picture(lit);
    const auto sector = [](const std::vector<std::uint8_t>& payload, std::uint8_t submode) {
        return SectorSpec{{1, 0, submode, 0}, payload};
    };
    auto b_command = b[1];
    b_command[1] = 0x80; // set the time-out destination: no jump, no message
    std::vector<SectorSpec> disc{sector(a[0], kSubmodeVideoData),
                                 blank_sector(), // [0 1]
                                 sector(a[1], kSubmodeVideoData),
                                 sector(b[0], kSubmodeVideoData),
                                 sector(b_command, kSubmodeCommand), // [2 3 4]
                                 blank_sector(),
                                 blank_sector(),
                                 blank_sector()};
    Player player = player_with(disc);
    player.step_frame();
    player.step_frame();
    EXPECT_EQ(player.frames(), 1u) << player.stats_line();
    EXPECT_EQ(player.interactive(), 1u);
    EXPECT_EQ(player.queued_frames(), 0u);
    player.step_frame();
    EXPECT_EQ(player.frames(), 1u);

    Player only_b = player_with(
        std::vector<SectorSpec>{sector(b[0], kSubmodeVideoData), sector(b[1], kSubmodeVideoData), blank_sector()});
    only_b.step_frame();
    ASSERT_EQ(only_b.frames(), 1u);
    Player only_a = player_with(
        std::vector<SectorSpec>{sector(a[0], kSubmodeVideoData), sector(a[1], kSubmodeVideoData), blank_sector()});
    only_a.step_frame();
    ASSERT_EQ(only_a.frames(), 1u);
    ASSERT_NE(crc32_of(only_a.frame_buffer()), crc32_of(only_b.frame_buffer()));
    EXPECT_EQ(crc32_of(player.frame_buffer()), crc32_of(only_b.frame_buffer()));
}

} // namespace
} // namespace marvex
