// The debug lines that tell what each executed command did (the warnings and the time-out's info
// line are the other tests' business; here they show only where a command logs them).
#include "tests/player/player_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace marvex {
namespace {

using namespace test;

// Steps read [0 1], [2 3 4], [5 6], [7 8 9], [10 11] ... on a raw disc.
constexpr std::size_t kDiscSectors = 60;

// The LBA decides which step executes the command: 2 opens the second step, 4 closes it and 7
// opens the fourth. A case must therefore list enough steps in held to get there.
std::vector<SectorSpec> disc_with(std::size_t lba, const SectorSpec& command)
{
    auto disc = blank_disc(kDiscSectors);
    disc[lba] = command;
    return disc;
}

// The index is the button's slot, from start at 0 to b at 6. Slots not listed stay
// value-initialised and count as no destination, so {{0, 10}, {5, 35}} is logged as start and a
// only.
std::array<Msf, 7> destinations(std::initializer_list<std::pair<std::size_t, LBA>> set)
{
    std::array<Msf, 7> d{};
    for (const auto& [index, lba] : set) {
        d[index] = msf_for(lba);
    }
    return d;
}

TEST(CommandLog, EachExecutedCommandLogsWhatItDidAtDebugLevel)
{
    using B = PlaydiaButton;
    constexpr std::optional<B> none;
    struct Case {
        const char* name;
        std::vector<SectorSpec> disc;
        // The length is also the number of steps run; an empty entry means that nothing is held in
        // that step.
        std::vector<std::optional<B>> held; // the button held in each step
        std::vector<std::string> lines;
    };
    const auto all = destinations({{0, 10}, {1, 15}, {2, 20}, {3, 25}, {4, 30}, {5, 35}, {6, 40}});
    // The frame count in an answer covers only the waiting steps before it. With {none, none,
    // none, B::A} the second step arms the choice, the third waits and the fourth answers, which
    // gives "after 1 frames"; answering in the third step gives 0. In the loop left by an earlier
    // press, up is held only while sectors 0 and 1 are read, yet it still counts when the fourth
    // step reaches LBA 7.
    const Case cases[] = {
        {"forward jump",
         disc_with(2, command_sector(0x40, msf_for(30))),
         {none, none},
         {"debug F2 jump at LBA 2 \u2192 30"}},
        {"loop closes",
         disc_with(4, command_sector(0x90, msf_for(0))),
         {none, none},
         {"debug F2 jump at LBA 4 \u2192 0"}},
        {"loop left by a held button",
         disc_with(4, command_sector(0x40, msf_for(0))),
         {B::A, B::A},
         {"debug F2 loop exit at LBA 4: a button is held, the jump back to 0 is skipped"}},
        {"loop left by an earlier press",
         disc_with(7, command_sector(0x40, msf_for(5))),
         {B::Up, none, none, none},
         {"debug F2 loop exit at LBA 7: a button was pressed during the loop, the jump back to 5 is skipped"}},
        {"a jump that is not executed only warns",
         disc_with(2, command_sector(0x40, Msf{0, 2, 59})),
         {none, none},
         {"warning F2 jump without valid destination at LBA 2"}},
        {"choice armed and answered",
         disc_with(2, command_sector(0x44, destinations({{0, 10}, {5, 35}}))),
         {none, none, none, B::A},
         {"debug F2 choice armed at LBA 2: start \u2192 10, a \u2192 35",
          "debug F2 choice answered by a after 1 frames \u2192 35"}},
        {"choice armed with every destination",
         disc_with(2, command_sector(0x50, all)),
         {none, none, B::B},
         {"debug F2 choice armed at LBA 2: start \u2192 10, up \u2192 15, down \u2192 20, left \u2192 25, "
          "right \u2192 30, a \u2192 35, b \u2192 40",
          "debug F2 choice answered by b after 0 frames \u2192 40"}},
        {"button jump with nothing held",
         disc_with(2, command_sector(0x64, all)),
         {none, none},
         {"debug F2 button jump at LBA 2: no choice button held \u2192 10"}},
        {"button jump by a held button",
         disc_with(2, command_sector(0x64, all)),
         {B::Down, B::Down},
         {"debug F2 button jump at LBA 2: down held \u2192 20"}},
        {"button jump whose button has no destination",
         disc_with(2, command_sector(0x64, destinations({{0, 10}}))),
         {B::Right, B::Right},
         {"debug F2 button jump at LBA 2: right held, its destination unusable \u2192 10"}},
        {"time-out destination set",
         disc_with(2, command_sector(0x80, msf_for(30))),
         {none, none},
         {"debug F2 time-out destination at LBA 2: 30"}},
        {"time-out destination cleared",
         disc_with(2, command_sector(0x80, kNoDestination)),
         {none, none},
         {"debug F2 time-out destination at LBA 2: cleared"}},
        {"no operation logs nothing", disc_with(2, command_sector(0xA0, msf_for(30), 0xF0)), {none, none}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = player_with(c.disc);
        // The lines under test are logged at debug level, so the capture has to be opened at that
        // level. It starts after the player is set up, which limits it to what the steps log.
        LogCapture log(spdlog::level::debug);
        for (const std::optional<B>& button : c.held) {
            // Buttons are set anew before every step, so an empty entry releases what the step
            // before it held.
            player.set_buttons(button ? ButtonSet::only(*button) : ButtonSet{});
            player.step_frame();
        }
        // The whole list is compared, so an extra line, a missing one or a changed order fails the
        // case.
        EXPECT_EQ(log.lines(), c.lines);
    }
}

// The time-out already has its info line; a debug run shows the choice it ends.
TEST(CommandLog, ChoiceTimeout)
{
    auto disc = disc_with(2, command_sector(0x44, destinations({{0, 10}, {1, 15}})));
    // Sector 0 is read in the first step, before the choice is armed in the second. Its
    // destination 30 then wins over the choice's own destination 0, which is LBA 10.
    disc[0] = command_sector(0x80, msf_for(30));
    Player player = player_with(disc);
    LogCapture log(spdlog::level::debug);
    // Two steps reach the choice and 300 wait; the last of them makes the jump, so one step fewer
    // would leave the choice pending.
    for (int i = 0; i < 2 + 300; ++i) {
        player.step_frame();
    }
    EXPECT_FALSE(player.waiting());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"debug F2 time-out destination at LBA 0: 30",
                                                     "debug F2 choice armed at LBA 2: start \u2192 10, up \u2192 15",
                                                     "info F2 choice timeout after 300 frames \u2192 30"}));
}

} // namespace
} // namespace marvex
