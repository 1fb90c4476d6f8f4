// Interactive commands: destinations, jumps and loops, choices and their time-out, button jumps,
// and every message they log.
#include "player_fixture.hpp"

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
    stream[2] = command_sector(0x40, msf_for(0)); // LBA 0 is in the lead-in track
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
    const Case cases[] = {{0x40, 0, true}, {0x60, 0, true}, {0x90, 0, true}, {0xA0, 0, true},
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
        EXPECT_EQ(log.lines(), std::vector<std::string>{warning(fmt::format("unknown F2 command 0x{:02x} at LBA 3", code))});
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
    EXPECT_FALSE(PlayerProbe::route(player, packet));
    EXPECT_EQ(player.interactive(), 1u);
    payload.push_back(0);
    packet.payload = payload;
    payload[1] = 0x80; // 31 bytes: a command
    EXPECT_FALSE(PlayerProbe::route(player, packet));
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
        EXPECT_FALSE(PlayerProbe::loop_exit_requested(player));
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

// A choice at LBA 2; its destinations 10, 15 ... 40 unless a case makes one invalid.
std::vector<SectorSpec> choice_disc(std::array<Msf, 7> destinations, std::uint8_t code = 0x44)
{
    auto disc = blank_disc(kDiscSectors);
    disc[2] = command_sector(code, destinations);
    return disc;
}

std::array<Msf, 7> all_destinations()
{
    std::array<Msf, 7> d{};
    for (std::size_t i = 0; i < 7; ++i) {
        d[i] = msf_for(static_cast<LBA>(10 + 5 * i));
    }
    return d;
}

// Steps until the choice at LBA 2 is pending.
void reach_choice(Player& player)
{
    player.step_frame();
    player.step_frame();
    ASSERT_TRUE(player.waiting());
    ASSERT_EQ(player.read_lba(), 3u);
}

TEST(Commands, ChoiceByEachButton)
{
    const PlaydiaButton order[] = {PlaydiaButton::Start, PlaydiaButton::Up,    PlaydiaButton::Down, PlaydiaButton::Left,
                                   PlaydiaButton::Right, PlaydiaButton::A,     PlaydiaButton::B};
    for (const std::uint8_t code : {0x44, 0x50}) {
        for (std::size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(button_name(order[i]));
            Player player = player_with(choice_disc(all_destinations(), code));
            reach_choice(player);
            release(player);
            EXPECT_EQ(player.step_frame(), StopReason::Ok);
            EXPECT_TRUE(player.waiting());
            EXPECT_EQ(player.stats_line().find("waiting=true") != std::string::npos, true);
            press(player, order[i]);
            EXPECT_EQ(player.step_frame(), StopReason::Ok);
            EXPECT_FALSE(player.waiting());
            // The same step reads from the destination: 2 sectors, as waiting steps do not
            // flip the reading rhythm.
            EXPECT_EQ(player.read_lba(), 10 + 5 * i + 2);
        }
    }
    // Select has no destination.
    Player player = player_with(choice_disc(all_destinations()));
    reach_choice(player);
    press(player, PlaydiaButton::Select);
    player.step_frame();
    EXPECT_TRUE(player.waiting());
}

TEST(Commands, OnlyTheFirstHeldButtonCounts)
{
    auto destinations = all_destinations();
    destinations[0] = kNoDestination; // start
    Player player = player_with(choice_disc(destinations));
    reach_choice(player);
    ButtonSet both;
    both[PlaydiaButton::Start] = true;
    both[PlaydiaButton::A] = true;
    player.set_buttons(both);
    player.step_frame();
    EXPECT_TRUE(player.waiting());
    press(player, PlaydiaButton::A); // start released, a still held
    player.step_frame();
    EXPECT_FALSE(player.waiting());
    EXPECT_EQ(player.read_lba(), 37u);
}

// Only destination 5 (button a) is valid; no time-out destination.
TEST(Commands, ChoiceTimeoutWithoutTarget)
{
    std::array<Msf, 7> destinations{};
    destinations[5] = msf_for(30);
    Player player = player_with(choice_disc(destinations));
    reach_choice(player);
    LogCapture log;
    press(player, PlaydiaButton::Up);
    player.step_frame();
    EXPECT_TRUE(player.waiting());
    release(player);
    for (int i = 2; i < 300; ++i) {
        ASSERT_EQ(player.step_frame(), StopReason::Ok);
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(player.step_frame(), StopReason::Ok); // the 300th waiting step
    EXPECT_EQ(log.lines(), std::vector<std::string>{warning("F2 choice timeout has no valid target after 300 frames")});
    player.step_frame();
    player.step_frame();
    const std::string again = warning("F2 choice timeout has no valid target after 301 frames");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               warning("F2 choice timeout has no valid target after 300 frames"), again, again}));
    EXPECT_TRUE(player.waiting());
    EXPECT_EQ(player.read_lba(), 3u);
    EXPECT_EQ(player.host_frames(), 2u + 302u);
    press(player, PlaydiaButton::A);
    player.step_frame();
    EXPECT_FALSE(player.waiting());
    EXPECT_EQ(player.read_lba(), 32u);
}

struct TimeoutCase {
    const char* name;
    std::vector<SectorSpec> before; // sectors 0 and 1 (the choice is at 2)
    Msf destination0;
    LBA target;
};

TEST(Commands, ChoiceTimeoutTargets)
{
    const TimeoutCase cases[] = {
        {"destination 0", {blank_sector(), blank_sector()}, msf_for(10), 10},
        {"0x80 destination wins", {blank_sector(), command_sector(0x80, msf_for(40))}, msf_for(10), 40},
        {"invalid 0x80 clears it",
         {command_sector(0x80, msf_for(40)), command_sector(0x80, kNoDestination)},
         msf_for(10),
         10},
        {"0x80 outside the disc clears it",
         {command_sector(0x80, msf_for(40)), command_sector(0x80, Msf{0, 50, 0})},
         msf_for(10),
         10},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Msf, 7> destinations{};
        destinations[0] = c.destination0;
        destinations[3] = msf_for(50);
        auto disc = choice_disc(destinations);
        disc[0] = c.before[0];
        disc[1] = c.before[1];
        Player player = player_with(disc);
        reach_choice(player);
        LogCapture log;
        for (int i = 1; i < 300; ++i) {
            ASSERT_EQ(player.step_frame(), StopReason::Ok);
        }
        EXPECT_TRUE(player.waiting());
        EXPECT_EQ(PlayerProbe::wait_frames(player), 299u);
        player.step_frame();
        EXPECT_FALSE(player.waiting());
        EXPECT_EQ(PlayerProbe::wait_frames(player), 0u);
        EXPECT_EQ(player.read_lba(), c.target + 2);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{fmt::format("info F2 choice timeout after 300 frames \u2192 {}", c.target)});
    }
}

TEST(Commands, ChoiceWithoutValidDestinations)
{
    auto disc = choice_disc(std::array<Msf, 7>{});
    disc[3] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0x00);
    Player player = player_with(disc);
    LogCapture log;
    player.step_frame();
    player.step_frame();
    EXPECT_FALSE(player.waiting());
    EXPECT_EQ(player.audio_sec(), 1u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{warning("F2 choice without valid destinations at LBA 2")});
}

// Waiting steps read nothing, show nothing and return Ok even after the end was reached.
TEST(Commands, WaitingStepReportsOkAfterTheEnd)
{
    auto disc = choice_disc(all_destinations());
    disc[1] = SectorSpec{{1, 0, 0x89, 0}, {}}; // end of file
    Player player = player_with(disc);
    player.step_frame();
    EXPECT_EQ(player.step_frame(), StopReason::EndOfDisc);
    EXPECT_TRUE(player.waiting());
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.read_lba(), 3u);
    press(player, PlaydiaButton::Down);
    EXPECT_EQ(player.step_frame(), StopReason::Ok); // the jump clears the end
    EXPECT_FALSE(player.end_reached());
}

// The press that answers a choice does not also break the loop that follows.
TEST(Commands, ChoicePressDoesNotExitTheNextLoop)
{
    auto disc = choice_disc(all_destinations());
    disc[34] = command_sector(0x40, msf_for(30)); // loop 30..34
    Player player = player_with(disc);
    reach_choice(player);
    press(player, PlaydiaButton::B); // destination 6: LBA 40
    release(player);
    press(player, PlaydiaButton::Right); // destination 4: LBA 30
    player.step_frame();                 // reads [30 31]
    EXPECT_EQ(player.read_lba(), 32u);
    release(player);
    player.step_frame(); // [32 33 34]: loops
    EXPECT_EQ(player.read_lba(), 30u);
}

TEST(Commands, ButtonJump)
{
    struct Case {
        const char* name;
        std::vector<PlaydiaButton> held;
        std::vector<std::pair<std::size_t, Msf>> destinations;
        std::uint32_t read_lba;
        bool warns;
    };
    const Case cases[] = {
        {"nothing held: destination 0", {}, {{0, msf_for(10)}, {1, msf_for(15)}}, 10, false},
        {"up: destination 1", {PlaydiaButton::Up}, {{0, msf_for(10)}, {1, msf_for(15)}}, 15, false},
        {"up with destination 1 invalid", {PlaydiaButton::Up}, {{0, msf_for(10)}}, 10, false},
        {"select has none", {PlaydiaButton::Select}, {{0, msf_for(10)}, {1, msf_for(15)}}, 10, false},
        {"start before b", {PlaydiaButton::B, PlaydiaButton::Start}, {{0, msf_for(10)}, {6, msf_for(40)}}, 10, false},
        {"b", {PlaydiaButton::B}, {{0, msf_for(10)}, {6, msf_for(40)}}, 40, false},
        {"backward while held", {PlaydiaButton::Up}, {{0, msf_for(10)}, {1, msf_for(0)}}, 0, false},
        {"nothing valid", {PlaydiaButton::Up}, {{2, msf_for(20)}}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Msf, 7> destinations{};
        for (const auto& [i, msf] : c.destinations) {
            destinations[i] = msf;
        }
        Player player = player_with(choice_disc(destinations, 0x64));
        ButtonSet held;
        for (PlaydiaButton b : c.held) {
            held[b] = true;
        }
        player.set_buttons(held);
        LogCapture log;
        player.step_frame();
        player.step_frame();
        EXPECT_EQ(player.read_lba(), c.read_lba);
        EXPECT_FALSE(player.waiting());
        const auto expected = c.warns ? std::vector<std::string>{warning("F2 64 without valid destination at LBA 2")}
                                      : std::vector<std::string>{};
        EXPECT_EQ(log.lines(), expected);
    }
}

TEST(Commands, JumpOutsideTheStreamIsRefused)
{
    LogCapture log;
    Player none;
    EXPECT_FALSE(PlayerProbe::jump_to(none, 0));

    Player raw = player_with(blank_disc(10));
    EXPECT_FALSE(PlayerProbe::jump_to(raw, 10));
    EXPECT_TRUE(PlayerProbe::jump_to(raw, 9));
    EXPECT_EQ(raw.read_lba(), 9u);

    auto stream = blank_disc(10);
    Player cue = player_with_tracks(std::vector<TrackSpec>{{1, blank_disc(5)}, {2, stream}});
    EXPECT_FALSE(PlayerProbe::jump_to(cue, 4));
    EXPECT_FALSE(PlayerProbe::jump_to(cue, 15));
    EXPECT_TRUE(PlayerProbe::jump_to(cue, 14));
    EXPECT_EQ(cue.track_index(), 9u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{warning("F2 destination outside disc: LBA 10"),
                                                     warning("F2 destination outside stream track: LBA 4"),
                                                     warning("F2 destination outside stream track: LBA 15")}));
}

} // namespace
} // namespace marvex
