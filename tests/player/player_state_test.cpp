// Player construction, loading, the frame step's reading rhythm, buttons and the statistics line.
#include "tests/player/player_fixture.hpp"

#include "core/common/crc32.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using namespace test;

TEST(PlayerState, FreshPlayerHasNoStream)
{
    Player player;
    EXPECT_EQ(player.stats_line(), kFreshStats);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(player.step_frame(), StopReason::NoStream);
    }
    EXPECT_EQ(player.host_frames(), 0u);
    EXPECT_EQ(player.frame_buffer().pixels.size(), 53568u);
    EXPECT_EQ(to_string(StopReason::Ok), "Ok");
    EXPECT_EQ(to_string(StopReason::EndOfDisc), "EndOfDisc");
    EXPECT_EQ(to_string(StopReason::NoStream), "NoStream");

    player.load_image(raw_image(blank_disc(4)));
    EXPECT_EQ(player.stats_line(), kFreshStats);
}

// Steps read 2, 3, 2, 3 ... sectors; the step that finds nothing left reports the end.
TEST(PlayerState, ReadingRhythmAndEndOfDisc)
{
    struct Case {
        const char* name;
        bool cue;
    };
    for (const Case c : {Case{"raw", false}, Case{"cue", true}}) {
        SCOPED_TRACE(c.name);
        const std::vector<TrackSpec> tracks{{1, blank_disc(10)}};
        Player player = c.cue ? player_with_tracks(tracks) : player_with(tracks[0].sectors);
        const auto position = [&] { return c.cue ? player.track_index() : player.read_lba(); };
        const std::uint32_t after[] = {2, 5, 7, 10};
        for (std::uint32_t want : after) {
            ASSERT_EQ(player.step_frame(), StopReason::Ok);
            EXPECT_EQ(position(), want);
        }
        EXPECT_EQ(player.step_frame(), StopReason::EndOfDisc);
        EXPECT_EQ(position(), 10u);
        EXPECT_EQ(player.step_frame(), StopReason::EndOfDisc);
        EXPECT_EQ(player.host_frames(), 6u);
    }
}

// Reaching the end in the middle of a step still routes what was read before it.
TEST(PlayerState, EndInsideAStepRoutesTheSectorsRead)
{
    auto disc = blank_disc(4);
    disc[3] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    Player player = player_with(disc);
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.step_frame(), StopReason::EndOfDisc);
    EXPECT_EQ(player.audio_sec(), 1u);
    EXPECT_EQ(player.audio_samples().size(), 2u * 4704);
}

// An ISO image has no subheaders: everything is dropped and it only runs to its end.
TEST(PlayerState, IsoImageRunsToItsEnd)
{
    std::vector<std::uint8_t> bytes(5 * 2048, 0);
    for (std::size_t s = 0; s < 5; ++s) {
        bytes[s * 2048] = 0xF1;
    }
    auto image = image_from_bytes(bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->kind(), ImageKind::Iso2048);
    Player player;
    player.load_image(std::move(*image));
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.step_frame(), StopReason::EndOfDisc);
    EXPECT_EQ(player.video_sec(), 0u);
    EXPECT_EQ(player.stats_line(), kFreshStats);
}

// A failed load leaves everything as it was; a good one resets the playback.
TEST(PlayerState, LoadDiscFailureLeavesThePlayerAlone)
{
    TempDir dir;
    auto disc = blank_disc(12);
    disc[1] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    const auto path = write_raw_disc(dir, disc);
    Player player;
    ASSERT_TRUE(player.load_disc(path));
    player.step_frame();
    player.step_frame();
    const std::string stats = player.stats_line();
    ASSERT_EQ(player.audio_sec(), 1u);

    const auto missing = player.load_disc(dir / "missing.bin");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ContentError::Kind::Io);
    write_file(dir / "odd.bin", std::vector<std::uint8_t>(1000, 0));
    const auto odd = player.load_disc(dir / "odd.bin");
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error().to_string(), "unsupported disc size 1000");

    EXPECT_EQ(player.stats_line(), stats);
    EXPECT_EQ(player.read_lba(), 5u);
    EXPECT_EQ(player.host_frames(), 2u);
    EXPECT_EQ(player.audio_samples().size(), 2u * 4704);
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.read_lba(), 7u);

    ASSERT_TRUE(player.load_disc(path));
    EXPECT_EQ(player.stats_line(), kFreshStats);
    EXPECT_EQ(player.read_lba(), 0u);
    EXPECT_EQ(player.host_frames(), 0u);
    EXPECT_TRUE(player.audio_samples().empty());
    // The toggle starts again: the first step reads 2 sectors.
    player.step_frame();
    EXPECT_EQ(player.read_lba(), 2u);
}

TEST(PlayerState, TakeAudioSamplesMovesThemOut)
{
    auto disc = blank_disc(3);
    disc[0] = sound_sector(std::vector<std::uint8_t>(2324, 0x11), 0x01);
    Player player = player_with(disc);
    player.step_frame();
    const auto taken = player.take_audio_samples();
    EXPECT_EQ(taken.size(), 2u * 2352);
    EXPECT_TRUE(player.audio_samples().empty());
    EXPECT_TRUE(player.take_audio_samples().empty());
}

// A loop at LBA 4 back to LBA 0: steps read [0 1] and [2 3 4] for ever unless a press or a held
// button lets the jump fall through to LBA 5.
std::vector<SectorSpec> loop_disc()
{
    auto disc = blank_disc(10);
    disc[4] = command_sector(0x40, msf_for(0));
    return disc;
}

// `held` survives a load, so a button held across it is not a new press.
TEST(PlayerState, LoadKeepsHeldButtons)
{
    Player player;
    press(player, PlaydiaButton::A);
    player.load_image(raw_image(loop_disc()));
    press(player, PlaydiaButton::A); // still held: no new press
    player.step_frame();
    release(player);
    player.step_frame(); // the jump at LBA 4: nothing held, nothing pressed
    EXPECT_EQ(player.read_lba(), 0u);
    EXPECT_FALSE(player.commands().state().loop_exit_requested);
}

// A press is an edge: the same set twice gives no press the second time.
TEST(PlayerState, SetButtonsDerivesNewPresses)
{
    Player player = player_with(loop_disc());
    press(player, PlaydiaButton::B);
    press(player, PlaydiaButton::B);
    player.step_frame(); // reads [0 1]
    EXPECT_FALSE(player.commands().state().loop_exit_requested);
    release(player);
    player.step_frame(); // reads [2 3 4]: loops
    EXPECT_EQ(player.read_lba(), 0u);

    press(player, PlaydiaButton::B);
    player.step_frame(); // reads [0 1]
    EXPECT_TRUE(player.commands().state().loop_exit_requested);
    release(player);
    player.step_frame(); // the jump at LBA 4 falls through
    EXPECT_EQ(player.read_lba(), 5u);
    EXPECT_FALSE(player.commands().state().loop_exit_requested);
}

TEST(PlayerState, StatsLineChecksumsLittleEndianPixels)
{
    auto pictures = picture_sectors_from_image(MARVEX_TEST_DATA_DIR "/slideshow/slideshow.bin", 1);
    ASSERT_EQ(pictures.size(), 1u);
    auto disc = pictures[0];
    disc.push_back(blank_sector());
    Player player = player_with(disc);
    while (player.frames() == 0 && player.step_frame() == StopReason::Ok) {
    }
    ASSERT_EQ(player.frames(), 1u);
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t p : player.frame_buffer().pixels) {
        bytes.push_back(static_cast<std::uint8_t>(p));
        bytes.push_back(static_cast<std::uint8_t>(p >> 8));
        bytes.push_back(static_cast<std::uint8_t>(p >> 16));
        bytes.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    ASSERT_EQ(bytes.size(), 214272u);
    const std::string crc = fmt::format("fb_crc={:08x}", crc32(bytes));
    const std::string stats = player.stats_line();
    EXPECT_EQ(stats.substr(stats.size() - crc.size()), crc);
    EXPECT_EQ(stats.rfind("frames=1 failed=0 video_sec=", 0), 0u) << stats;
}

} // namespace
} // namespace marvex
