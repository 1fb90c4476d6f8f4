// Interactive commands: destinations, jump codes, loops, unknown and short commands, and the
// jump itself, with the messages they log.
#include "tests/player/player_fixture.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using namespace test;

// Steps read [0 1], [2 3 4], [5 6], [7 8 9], [10 11] ... on a raw disc.
constexpr std::size_t kDiscSectors = 60;

std::string warning(const std::string& text)
{
    return "warning " + text;
}

TEST(Commands, DestinationDecoding)
{
    struct Case {
        const char* name;
        Msf msf;
        std::size_t disc_sectors;
        std::uint32_t read_lba; // after the step that routes the jump at LBA 2
        bool warns;
    };
    const Case cases[] = {
        {"m0 s1 f0 is below 150", {0, 1, 0}, kDiscSectors, 5, true},
        {"m0 s2 f0 is LBA 0", {0, 2, 0}, kDiscSectors, 0, false},
        {"frames count five sectors", {0, 2, 10}, kDiscSectors, 50, false},
        {"m1 s0 f3 is LBA 4365", {1, 0, 3}, 4400, 4365, false},
        {"outside the disc", {1, 0, 3}, kDiscSectors, 5, true},
        {"last sector", {0, 2, 11}, 56, 55, false},
        {"one past the last sector", {0, 2, 11}, 55, 5, true},
        {"bytes are not BCD", {0, 0x10, 0}, 4400, 1050, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto disc = blank_disc(c.disc_sectors);
        disc[2] = command_sector(0x40, c.msf);
        Player player = player_with(disc);
        LogCapture log;
        player.step_frame();
        player.step_frame();
        EXPECT_EQ(player.read_lba(), c.read_lba);
        const auto expected = c.warns ? std::vector<std::string>{warning("F2 jump without valid destination at LBA 2")}
                                      : std::vector<std::string>{};
        EXPECT_EQ(log.lines(), expected);
    }
}

// A destination outside a CUE disc's stream track is invalid, even when it is on the disc.
TEST(Commands, CueDestinationsMustBeInTheStreamTrack)
{
    auto stream = blank_disc(30);
    stream[0].subheader.file = 1;
    stream[2] = command_sector(0x40, msf_for(0));  // LBA 0 is in the lead-in track
    stream[7] = command_sector(0x40, msf_for(25)); // index 20
    Player player = player_with_tracks(std::vector<TrackSpec>{{1, blank_disc(5)}, {2, stream}});
    LogCapture log;
    player.step_frame();
    player.step_frame();
    EXPECT_EQ(log.lines(), std::vector<std::string>{warning("F2 jump without valid destination at LBA 7")});
    EXPECT_EQ(player.track_index(), 5u);
    player.step_frame();
    player.step_frame(); // [7 ...]: forward to LBA 25
    EXPECT_EQ(player.track_index(), 20u);
}

// Every jump code jumps; 0xA0 with argument 0xF0 does nothing. A jump drops the rest of the step.
TEST(Commands, JumpCodes)
{
    struct Case {
        std::uint8_t code;
        std::uint8_t argument;
        bool jumps;
    };
    const Case cases[] = {{0x40, 0, true},     {0x60, 0, true},    {0x90, 0, true},   {0xA0, 0, true},
                          {0xA0, 0xF0, false}, {0x40, 0xF0, true}, {0xA0, 0xF1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.code) << " " << int(c.argument));
        auto disc = blank_disc(kDiscSectors);
        disc[3] = command_sector(c.code, msf_for(20), c.argument);
        disc[4] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
        Player player = player_with(disc);
        LogCapture log;
        player.step_frame();
        player.step_frame(); // [2 3 4]: the second sector jumps, the third is never routed
        EXPECT_EQ(player.read_lba(), c.jumps ? 20u : 5u);
        EXPECT_EQ(player.audio_sec(), c.jumps ? 0u : 1u);
        EXPECT_EQ(player.interactive(), 1u);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(Commands, UnknownCodesAreWarnedAndSkipped)
{
    for (const std::uint8_t code : {0x00, 0x07, 0x41, 0x64 + 1, 0xF2, 0xFF}) {
        SCOPED_TRACE(int(code));
        auto disc = blank_disc(kDiscSectors);
        disc[3] = command_sector(code, msf_for(20));
        disc[4] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
        Player player = player_with(disc);
        LogCapture log;
        player.step_frame();
        player.step_frame();
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{warning(fmt::format("unknown F2 command 0x{:02x} at LBA 3", code))});
        EXPECT_EQ(player.read_lba(), 5u);
        EXPECT_EQ(player.audio_sec(), 1u);
    }
}

TEST(Commands, ShortCommandPayload)
{
    Player player = player_with(blank_disc(kDiscSectors));
    LogCapture log;
    std::vector<std::uint8_t> payload(30, 0);
    payload[0] = 0xF2;
    payload[1] = 0x40;
    payload[5] = 10; // destination 0 would be m0 s0 f10: LBA -100, but the payload is too short
    SectorPacket packet{payload, 7, 1, 0, 0x49, 0};
    EXPECT_EQ(player.route_sector(packet), CommandOutcome::Continue);
    EXPECT_EQ(player.interactive(), 1u);
    payload.push_back(0);
    packet.payload = payload;
    payload[1] = 0x80; // 31 bytes: a command
    EXPECT_EQ(player.route_sector(packet), CommandOutcome::Continue);
    EXPECT_EQ(log.lines(), std::vector<std::string>{warning("short F2 command at LBA 7")});
}

// Loop at LBA 4 back to LBA 0: steps alternate [0 1] and [2 3 4].
std::vector<SectorSpec> loop_disc()
{
    auto disc = blank_disc(kDiscSectors);
    disc[4] = command_sector(0x40, msf_for(0));
    return disc;
}

TEST(Commands, LoopRunsUntilAnyButtonIsPressed)
{
    for (std::size_t b = 0; b < kButtonCount; ++b) {
        const auto button = static_cast<PlaydiaButton>(b);
        SCOPED_TRACE(button_name(button));
        Player player = player_with(loop_disc());
        for (int pass = 0; pass < 5; ++pass) {
            player.step_frame();
            player.step_frame();
            ASSERT_EQ(player.read_lba(), 0u);
        }
        press(player, button);
        player.step_frame(); // [0 1]: the press is noted
        release(player);
        player.step_frame(); // [2 3 4]: the loop's jump falls through
        EXPECT_EQ(player.read_lba(), 5u);
        EXPECT_FALSE(player.commands().state().loop_exit_requested);
    }
}

// A self-loop: the jump at LBA 5 goes to LBA 5 for ever; holding a button lets it fall through.
TEST(Commands, SelfLoopAndHeldButton)
{
    auto disc = blank_disc(kDiscSectors);
    disc[5] = command_sector(0x60, msf_for(5));
    disc[6] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    Player player = player_with(disc);
    for (int i = 0; i < 20; ++i) {
        player.step_frame();
    }
    EXPECT_EQ(player.read_lba(), 5u);
    EXPECT_EQ(player.audio_sec(), 0u);
    EXPECT_EQ(player.interactive(), 18u);
    player.set_buttons(ButtonSet::only(PlaydiaButton::Select));
    player.step_frame(); // falls through: reading goes on right after the command, next step
    EXPECT_EQ(player.read_lba(), 6u);
    EXPECT_EQ(player.audio_sec(), 0u);
    player.step_frame();
    EXPECT_EQ(player.audio_sec(), 1u);
}

TEST(Commands, ForwardJumpIsTakenWhileHeld)
{
    auto disc = blank_disc(kDiscSectors);
    disc[2] = command_sector(0x40, msf_for(30));
    Player player = player_with(disc);
    press(player, PlaydiaButton::A);
    player.step_frame();
    player.step_frame();
    EXPECT_EQ(player.read_lba(), 30u);
}

// The interpreter on its own: what each code answers the reading step and where it leaves the
// position, for a command at LBA 2 whose destination 0 is LBA 10.
TEST(Commands, InterpreterOutcomeByCode)
{
    struct Case {
        const char* name;
        std::uint8_t code;
        std::uint8_t argument;
        CommandOutcome outcome;
        LBA read_lba; // 3 when nothing moved: the reading step has taken LBAs 0 to 2
        bool waiting;
    };
    const Case cases[] = {
        {"0x40 jump", 0x40, 0, CommandOutcome::Moved, 10, false},
        {"0x60 jump", 0x60, 0, CommandOutcome::Moved, 10, false},
        {"0x90 jump", 0x90, 0, CommandOutcome::Moved, 10, false},
        {"0xA0 jump", 0xA0, 0, CommandOutcome::Moved, 10, false},
        {"0xA0 F0 no operation", 0xA0, kNoOperationArgument, CommandOutcome::Continue, 3, false},
        {"0x44 choice", 0x44, 0, CommandOutcome::Waiting, 3, true},
        {"0x50 choice", 0x50, 0, CommandOutcome::Waiting, 3, true},
        {"0x64 button jump", 0x64, 0, CommandOutcome::Moved, 10, false},
        {"0x80 time-out destination", 0x80, 0, CommandOutcome::Continue, 3, false},
        {"unknown", 0x12, 0, CommandOutcome::Continue, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto disc = blank_disc(kDiscSectors);
        disc[2] = command_sector(c.code, msf_for(10), c.argument);
        SectorStream stream;
        stream.load(raw_image(disc));
        ReadBatch batch{};
        ASSERT_EQ(stream.read(3, batch), 3u);
        const auto packet = stream.packet(batch[2]);
        ASSERT_TRUE(packet.has_value());
        VideoDecoder video;
        const ButtonSet held{};
        CommandInterpreter commands;
        EXPECT_EQ(commands.execute(*packet, {stream, video, held}), c.outcome);
        EXPECT_EQ(stream.state().read_lba, c.read_lba);
        EXPECT_EQ(commands.waiting(), c.waiting);
        if (c.waiting) {
            EXPECT_EQ(commands.wait_for_choice({stream, video, held}), CommandOutcome::Waiting);
            const ButtonSet start = ButtonSet::only(PlaydiaButton::Start);
            EXPECT_EQ(commands.wait_for_choice({stream, video, start}), CommandOutcome::Moved);
            EXPECT_EQ(stream.state().read_lba, 10u);
            EXPECT_FALSE(commands.waiting());
        }
    }
}

} // namespace
} // namespace marvex
