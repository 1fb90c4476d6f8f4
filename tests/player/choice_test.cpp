// Choices (by button and by time-out) and button jumps, with the messages they log.
#include "tests/player/player_fixture.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using namespace test;

// Steps read [0 1], [2 3 4], [5 6], [7 8 9], [10 11] ... on a raw disc.
constexpr std::size_t kDiscSectors = 60;

// Builds a line as LogCapture records it, with the level name in front: "F2 x" becomes "warning F2
// x".
std::string warning(const std::string& text)
{
    return "warning " + text;
}

// A choice at LBA 2; its destinations 10, 15 ... 40 unless a case makes one invalid.
std::vector<SectorSpec> choice_disc(std::array<Msf, 7> destinations, std::uint8_t code = 0x44)
{
    auto disc = blank_disc(kDiscSectors);
    // LBA 2 is the first sector of the second step, so sectors 0 and 1 are free for commands that
    // must run before it. The code selects the behaviour: 0x44 and 0x50 wait for an answer, 0x64
    // jumps at once.
    disc[2] = command_sector(code, destinations);
    return disc;
}

// Destination i is LBA 10 + 5 * i, so index 0 gives 10, index 5 gives 35 and index 6 gives 40. The
// targets all differ, so the read position alone tells which one was taken.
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
    // The first step reads sectors 0 and 1. The second stops right after the choice at LBA 2
    // instead of reading on to 4, which leaves the read position at 3.
    player.step_frame();
    player.step_frame();
    ASSERT_TRUE(player.waiting());
    ASSERT_EQ(player.read_lba(), 3u);
}

TEST(Choices, ChoiceByEachButton)
{
    // The position in this array is the destination index, from start at 0 to b at 6, so the order
    // must not change.
    const PlaydiaButton order[] = {PlaydiaButton::Start, PlaydiaButton::Up, PlaydiaButton::Down, PlaydiaButton::Left,
                                   PlaydiaButton::Right, PlaydiaButton::A,  PlaydiaButton::B};
    for (const std::uint8_t code : {0x44, 0x50}) {
        for (std::size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(button_name(order[i]));
            Player player = player_with(choice_disc(all_destinations(), code));
            reach_choice(player);
            // One step without a button shows that the choice stays pending until it is answered.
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

TEST(Choices, OnlyTheFirstHeldButtonCounts)
{
    auto destinations = all_destinations();
    // Start comes before a in the order in which buttons are checked. With both held, start is the
    // one chosen, and its missing destination keeps the choice waiting although a has a usable
    // one.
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
    // Button a leads to LBA 35, and the answering step reads two sectors from there.
    EXPECT_EQ(player.read_lba(), 37u);
}

// Only destination 5 (button a) is valid; no time-out destination.
TEST(Choices, ChoiceTimeoutWithoutTarget)
{
    // Entries left value-initialised count as no destination, so destination 0, which a time-out
    // would otherwise use, is missing as well.
    std::array<Msf, 7> destinations{};
    destinations[5] = msf_for(30);
    Player player = player_with(choice_disc(destinations));
    reach_choice(player);
    LogCapture log;
    // Up has no destination here, so this step does not answer the choice but counts as the first
    // waiting step. The loop below therefore starts at 2 and ends after the 299th, still without a
    // message.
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
    // The warning returns on every further step, but the count it reports stays at 301 instead of
    // climbing.
    const std::string again = warning("F2 choice timeout has no valid target after 301 frames");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{warning("F2 choice timeout has no valid target after 300 frames"),
                                                     again, again}));
    EXPECT_TRUE(player.waiting());
    EXPECT_EQ(player.read_lba(), 3u);
    // Two steps to reach the choice, then 299 silent waits, the 300th and two more: 2 + 302.
    EXPECT_EQ(player.host_frames(), 2u + 302u);
    // A time-out without a target leaves the choice open, so a button can still answer it.
    press(player, PlaydiaButton::A);
    player.step_frame();
    EXPECT_FALSE(player.waiting());
    EXPECT_EQ(player.read_lba(), 32u);
}

// One way to arrive at a time-out target. The test reads before[0] and before[1], so each case
// must supply both sectors; target is the LBA the time-out has to jump to.
struct TimeoutCase {
    const char* name;
    std::vector<SectorSpec> before; // sectors 0 and 1 (the choice is at 2)
    Msf destination0;
    LBA target;
};

TEST(Choices, ChoiceTimeoutTargets)
{
    // A destination set by 0x80 comes before the choice's destination 0. An unusable 0x80 does not
    // keep the earlier one: after 40 is set and then cleared, the time-out goes to 10 again.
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
        // Left has a valid destination that nobody presses. A time-out that took any valid entry
        // could land here and leave the read position at 52.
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
        EXPECT_EQ(player.commands().state().wait_frames, 299u);
        // The 300th waiting step makes the jump and reads two sectors in the same step, so target
        // 40 leaves the read position at 42.
        player.step_frame();
        EXPECT_FALSE(player.waiting());
        EXPECT_EQ(player.commands().state().wait_frames, 0u);
        EXPECT_EQ(player.read_lba(), c.target + 2);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{fmt::format("info F2 choice timeout after 300 frames \u2192 {}", c.target)});
    }
}

TEST(Choices, ChoiceWithoutValidDestinations)
{
    auto disc = choice_disc(std::array<Msf, 7>{});
    // The sector after the command carries sound, so the count of one below proves that the step
    // read on instead of waiting.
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
TEST(Choices, WaitingStepReportsOkAfterTheEnd)
{
    auto disc = choice_disc(all_destinations());
    disc[1] = SectorSpec{{1, 0, 0x89, 0}, {}}; // end of file
    Player player = player_with(disc);
    player.step_frame();
    // The end met at sector 1 is still reported by the step that arms the choice at LBA 2.
    EXPECT_EQ(player.step_frame(), StopReason::EndOfDisc);
    EXPECT_TRUE(player.waiting());
    EXPECT_EQ(player.step_frame(), StopReason::Ok);
    EXPECT_EQ(player.read_lba(), 3u);
    press(player, PlaydiaButton::Down);
    EXPECT_EQ(player.step_frame(), StopReason::Ok); // the jump clears the end
    EXPECT_FALSE(player.end_reached());
}

// The press that answers a choice does not also break the loop that follows.
TEST(Choices, ChoicePressDoesNotExitTheNextLoop)
{
    auto disc = choice_disc(all_destinations());
    // If the answering press still counted at LBA 34, the jump back would be skipped and the read
    // position would be 35 instead of 30.
    disc[34] = command_sector(0x40, msf_for(30)); // loop 30..34
    Player player = player_with(disc);
    reach_choice(player);
    // No step runs between this press and its release, so b is not held when the choice is next
    // checked and does not answer it.
    press(player, PlaydiaButton::B); // destination 6: LBA 40
    release(player);
    press(player, PlaydiaButton::Right); // destination 4: LBA 30
    player.step_frame();                 // reads [30 31]
    EXPECT_EQ(player.read_lba(), 32u);
    // Released before the step that reaches LBA 34, because a button held there would leave the
    // loop by itself.
    release(player);
    player.step_frame(); // [32 33 34]: loops
    EXPECT_EQ(player.read_lba(), 30u);
}

TEST(Choices, ButtonJump)
{
    struct Case {
        const char* name;
        std::vector<PlaydiaButton> held;
        std::vector<std::pair<std::size_t, Msf>> destinations;
        std::uint32_t read_lba;
        bool warns;
    };
    // The jump ends its step, so the read position is the destination itself, without two sectors
    // added. A button without a usable destination falls back to destination 0, and start is taken
    // before b whatever the order in the list. With nothing usable the step reads on through 2, 3
    // and 4 to position 5. The backward case is taken although a button is held, unlike a backward
    // 0x40 jump.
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
        // Set before the first step, so the buttons are already held when the second step executes
        // the command.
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

} // namespace
} // namespace marvex
