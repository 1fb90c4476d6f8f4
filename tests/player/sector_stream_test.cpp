// The read position: stream track choice on CUE discs, the file-1 scan, packet extraction for the
// three image kinds, and the end of the stream.
#include "tests/player/player_fixture.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using namespace test;

// A jump command without a valid destination: its warning names the sector's LBA, which shows
// where the stream was found.
SectorSpec lba_probe()
{
    return command_sector(0x40, kNoDestination);
}

TEST(SectorStream, StreamTrackIsTheLongestAndTheLastOfEquals)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint8_t, std::size_t>> tracks; // number, sector count
        std::size_t probe_track;                                  // which track carries the probe at 0
        LBA probe_lba;
    };
    const Case cases[] = {
        {"equal lengths: the later", {{1, 3}, {2, 5}, {3, 5}}, 2, 8},
        {"longer first wins", {{1, 6}, {2, 5}, {3, 5}}, 0, 0},
        // Tracks sharing a number: the stream is the longer second one, but its bytes and its
        // start come from the first track with that number.
        {"shared numbers", {{0, 3}, {0, 5}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TrackSpec> tracks;
        for (std::size_t i = 0; i < c.tracks.size(); ++i) {
            TrackSpec t{c.tracks[i].first, blank_disc(c.tracks[i].second)};
            if (i == c.probe_track) {
                t.sectors[0] = lba_probe();
            }
            tracks.push_back(std::move(t));
        }
        Player player = player_with_tracks(tracks);
        LogCapture log;
        EXPECT_EQ(player.step_frame(), StopReason::Ok);
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   fmt::format("warning F2 jump without valid destination at LBA {}", c.probe_lba)});
        EXPECT_EQ(player.interactive(), 1u);
    }
}

// Sectors of a shared-number stream beyond the first track's data are missing: skipped, but the
// position runs to the stream track's own count.
TEST(SectorStream, MissingCueSectorsAreSkipped)
{
    std::vector<TrackSpec> tracks{{0, blank_disc(3)}, {0, blank_disc(5)}};
    tracks[1].sectors[3] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    Player player = player_with_tracks(tracks);
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.track_index(), 5u);
    EXPECT_EQ(player.step_frame(), StopReason::EndOfDisc);
    EXPECT_EQ(player.audio_sec(), 0u);
}

std::vector<TrackSpec> file1_at_five()
{
    auto sectors = blank_disc(20);
    for (std::size_t i = 0; i < 5; ++i) {
        sectors[i] = picture_data_sector({}); // picture data, but file 0: the scan passes them
        sectors[i].subheader.file = 0;
    }
    sectors[5] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    sectors[6] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    sectors[7] = command_sector(0x40, msf_for(10));
    sectors[12] = command_sector(0x40, msf_for(5)); // back to the track's sector 0 (LBA 5)
    // A short lead-in track first, so the stream does not start at LBA 0.
    return {{1, blank_disc(5)}, {2, sectors}};
}

TEST(SectorStream, ReadingStartsAtTheFirstFileOneSector)
{
    Player player = player_with_tracks(file1_at_five());
    player.step_frame();
    EXPECT_EQ(player.track_index(), 7u);
    EXPECT_EQ(player.audio_sec(), 2u);
    EXPECT_EQ(player.video_sec(), 0u);
}

// A jump to the stream's sector 0 is moved on to the first file-1 sector by the next step.
TEST(SectorStream, ScanRunsAgainAfterAJumpToIndexZero)
{
    Player player = player_with_tracks(file1_at_five());
    player.step_frame(); // [5 6]
    player.step_frame(); // [7 ...]: jump to LBA 10 = index 5
    EXPECT_EQ(player.track_index(), 5u);
    player.step_frame(); // [5 6]
    player.step_frame(); // [7]: jumps again
    EXPECT_EQ(player.audio_sec(), 4u);

    // From index 10 on: [10 11] then [12 ...] jumps to LBA 5 = index 0.
    auto tracks = file1_at_five();
    tracks[1].sectors[7] = command_sector(0x40, msf_for(15));
    Player second = player_with_tracks(tracks);
    second.step_frame(); // [5 6]
    second.step_frame(); // [7]: to index 10
    second.step_frame(); // [10 11]
    second.step_frame(); // [12]: to index 0
    EXPECT_EQ(second.track_index(), 0u);
    second.step_frame(); // scan: [5 6]
    EXPECT_EQ(second.track_index(), 7u);
    EXPECT_EQ(second.audio_sec(), 4u);
}

TEST(SectorStream, NoFileOneSectorReadsFromIndexZero)
{
    std::vector<TrackSpec> tracks{{1, blank_disc(6)}};
    tracks[0].sectors[0] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    tracks[0].sectors[0].subheader.file = 0x62;
    Player player = player_with_tracks(tracks);
    player.step_frame();
    EXPECT_EQ(player.track_index(), 2u);
    EXPECT_EQ(player.audio_sec(), 1u);
}

// Raw single-buffer images honour the mode byte (mode 1 user data starts at byte 16); CUE tracks
// always read from byte 24. Form 2 payloads are 2,324 bytes, enough for sound.
TEST(SectorStream, PacketExtractionByKindAndMode)
{
    struct Case {
        const char* name;
        bool cue;
        std::uint8_t mode;
        author::Subheader subheader;
        std::uint8_t first_data_byte;
        std::uint64_t video_sec;
        std::uint64_t audio_sec;
        std::size_t samples;
    };
    // Subheader {0xF1, 0, 0x08}: read from byte 16 the payload starts 0xF1 (a picture data
    // sector); read from byte 24 it starts with the data byte 0x00 (dropped).
    const Case cases[] = {
        {"raw mode 1 from byte 16", false, 1, {0xF1, 0, 0x08, 0}, 0x00, 1, 0, 0},
        {"raw mode 2 from byte 24", false, 2, {0xF1, 0, 0x08, 0}, 0x00, 0, 0, 0},
        {"cue ignores mode 1", true, 1, {0xF1, 0, 0x08, 0}, 0x00, 0, 0, 0},
        {"raw mode 2 form 2 sound", false, 2, {1, 1, 0x64, 0}, 0x00, 0, 1, 2 * 4704},
        {"raw mode 1 sound is 2048 bytes", false, 1, {1, 1, 0x64, 0}, 0x00, 0, 1, 0},
        {"raw form 1 sound", false, 2, {1, 1, 0x44, 0}, 0x00, 0, 1, 0},
        {"cue form 2 sound", true, 1, {1, 1, 0x64, 0}, 0x00, 0, 1, 2 * 4704},
        {"cue form 1 sound", true, 2, {1, 1, 0x44, 0}, 0x00, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SectorSpec> sectors = blank_disc(3);
        sectors[0] = SectorSpec{c.subheader, std::vector<std::uint8_t>(2324, c.first_data_byte)};
        std::vector<std::uint8_t> bytes = master_sectors(sectors);
        bytes[15] = c.mode;
        Player player;
        if (c.cue) {
            auto track = make_track(bytes, 1);
            ASSERT_TRUE(track);
            std::vector<DiscTrack> list;
            list.push_back(std::move(*track));
            player.load_image(std::move(*image_from_tracks(std::move(list))));
        } else {
            player.load_image(std::move(*image_from_bytes(bytes)));
        }
        player.step_frame();
        EXPECT_EQ(player.video_sec(), c.video_sec);
        EXPECT_EQ(player.audio_sec(), c.audio_sec);
        EXPECT_EQ(player.audio_samples().size(), c.samples);
    }
}

// The same disc through a CUE sheet on disk: the loader builds the track list, the player picks
// the stream and starts at its first file-1 sector.
TEST(SectorStream, CueSheetOnDisk)
{
    TempDir dir;
    const auto sheet = write_cue_disc(dir, file1_at_five());
    Player player;
    ASSERT_TRUE(player.load_disc(sheet));
    LogCapture log;
    player.step_frame();
    EXPECT_EQ(player.track_index(), 7u);
    EXPECT_EQ(player.audio_sec(), 2u);
    auto tracks = file1_at_five();
    tracks[1].sectors[7] = command_sector(0x40, kNoDestination);
    const auto probe = write_cue_disc(dir, tracks, "probe");
    ASSERT_TRUE(player.load_disc(probe));
    player.step_frame();
    player.step_frame();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning F2 jump without valid destination at LBA 12"});
}

// A jump moves the position only to a playable LBA: inside the image for a single buffer, inside
// the stream track on a CUE disc; with no disc it is refused without a word.
TEST(SectorStream, JumpOutsideTheStreamIsRefused)
{
    LogCapture log;
    SectorStream none;
    EXPECT_FALSE(none.jump(0));

    SectorStream raw;
    raw.load(raw_image(blank_disc(10)));
    EXPECT_FALSE(raw.jump(10));
    EXPECT_TRUE(raw.jump(9));
    EXPECT_EQ(raw.state().read_lba, 9u);

    SectorStream cue;
    cue.load(cue_image(std::vector<TrackSpec>{{1, blank_disc(5)}, {2, blank_disc(10)}}));
    EXPECT_FALSE(cue.jump(4));
    EXPECT_FALSE(cue.jump(15));
    EXPECT_TRUE(cue.jump(14));
    EXPECT_EQ(cue.state().track_index, 9u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning F2 destination outside disc: LBA 10",
                                                     "warning F2 destination outside stream track: LBA 4",
                                                     "warning F2 destination outside stream track: LBA 15"}));
}

// Reading past the end sets `end_reached`; a jump back clears it and reading goes on from there.
TEST(SectorStream, JumpAfterTheEndReadsAgain)
{
    SectorStream stream;
    stream.load(raw_image(blank_disc(4)));
    ReadBatch batch{};
    EXPECT_EQ(stream.read(3, batch), 3u);
    EXPECT_EQ(stream.read(3, batch), 1u);
    EXPECT_EQ(batch[0].lba, 3u);
    EXPECT_TRUE(stream.state().end_reached);
    ASSERT_TRUE(stream.jump(1));
    EXPECT_FALSE(stream.state().end_reached);
    EXPECT_EQ(stream.read(2, batch), 2u);
    EXPECT_EQ(batch[0].lba, 1u);
    EXPECT_EQ(batch[1].lba, 2u);
}

} // namespace
} // namespace marvex
