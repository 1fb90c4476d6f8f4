// The disc map: segments cut at entry points and commands, the edges between them, what no path
// reaches, the problems the player would warn about, and time-outs that depend on the path taken.
#include "core/map/disc_map.hpp"
#include "tests/player/player_fixture.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace marvex {
namespace {

using namespace test;

std::string edge_text(const MapEdge& e)
{
    static constexpr const char* kKinds[] = {"fall_through", "jump", "loop", "loop_exit", "button", "timeout"};
    std::string by = kKinds[static_cast<int>(e.kind)];
    if (e.kind == MapEdgeKind::Button) {
        by = button_name(e.button);
    }
    return fmt::format("{}->{} {}{}", e.from, e.to, by, e.path_dependent ? " (path)" : "");
}

std::vector<std::string> edge_texts(const DiscMap& map)
{
    std::vector<std::string> out;
    for (const MapEdge& e : map.edges) {
        out.push_back(edge_text(e));
    }
    return out;
}

// start-end pictures/sound first reachable
std::vector<std::string> segment_texts(const DiscMap& map)
{
    std::vector<std::string> out;
    for (const MapSegment& s : map.segments) {
        out.push_back(fmt::format("{}-{} p{} s{} f{} {}", s.start_lba, s.end_lba, s.pictures, s.sound_sectors,
                                  s.first_picture ? std::to_string(*s.first_picture) : "-",
                                  s.reachable ? "reached" : "unreachable"));
    }
    return out;
}

std::vector<std::string> problem_texts(const DiscMap& map)
{
    std::vector<std::string> out;
    for (const MapProblem& p : map.problems) {
        out.push_back(fmt::format("{}: {}", p.lba, p.message));
    }
    return out;
}

std::array<Msf, kDestinationCount> destinations(std::initializer_list<std::pair<std::size_t, LBA>> set)
{
    std::array<Msf, kDestinationCount> out{};
    out.fill(kNoDestination);
    for (const auto& [index, lba] : set) {
        out[index] = msf_for(lba);
    }
    return out;
}

SectorSpec end_of_stream()
{
    return SectorSpec{{1, 0, 0x89, 0}, {}};
}

// A forward jump over an unknown command, a jump out of the disc, a choice without time-out
// target, a choice with one, and a loop; the stream ends at its end-of-file sector.
TEST(DiscMap, SegmentsEdgesUnreachableAndProblems)
{
    auto disc = blank_disc(60);
    const std::vector<std::uint8_t> piece{1, 2, 3};
    disc[1] = picture_data_sector(piece);
    disc[2] = picture_end_sector(piece);
    disc[3] = sound_sector(std::vector<std::uint8_t>(2324, 0), 0);
    disc[4] = command_sector(0x40, msf_for(20));
    disc[10] = command_sector(0x33, kNoDestination);
    disc[22] = command_sector(0x60, msf_for(1000));
    disc[25] = command_sector(0x44, destinations({{3, 40}, {4, 0}}));
    disc[45] = command_sector(0x80, msf_for(50));
    disc[46] = command_sector(0x50, destinations({{5, 40}}));
    disc[50] = command_sector(0x90, msf_for(40));
    disc[55] = end_of_stream();
    disc[57] = command_sector(0x40, msf_for(0)); // after the end: never read

    const DiscMap map = map_disc(raw_image(disc));
    EXPECT_EQ(map.sector_count, 60u);
    EXPECT_EQ(map.stream_start, 0u);
    EXPECT_EQ(segment_texts(map), (std::vector<std::string>{
                                      "0-4 p1 s1 f0 reached",
                                      "5-10 p0 s0 f- unreachable",
                                      "11-19 p0 s0 f- unreachable",
                                      "20-22 p0 s0 f- reached",
                                      "23-25 p0 s0 f- reached",
                                      "26-39 p0 s0 f- unreachable",
                                      "40-45 p0 s0 f- reached",
                                      "46-46 p0 s0 f- reached",
                                      "47-49 p0 s0 f- unreachable",
                                      "50-50 p0 s0 f- reached",
                                      "51-55 p0 s0 f- reached",
                                  }));
    EXPECT_EQ(edge_texts(map), (std::vector<std::string>{
                                   "0->20 jump",
                                   "5->11 fall_through",
                                   "11->20 fall_through",
                                   "20->23 fall_through",
                                   "23->40 left",
                                   "23->0 right",
                                   "26->40 fall_through",
                                   "40->46 fall_through",
                                   "46->40 a",
                                   "46->50 timeout",
                                   "47->50 fall_through",
                                   "50->40 loop",
                                   "50->51 loop_exit",
                               }));
    EXPECT_EQ(problem_texts(map), (std::vector<std::string>{
                                      "10: unknown command 0x33",
                                      "22: destination 0 (start) outside the stream: LBA 1000",
                                      "22: jump without valid destination",
                                      "25: choice time-out has no valid target",
                                  }));
    ASSERT_EQ(map.commands.size(), 7u);
    const std::vector<CommandKind> kinds{CommandKind::Jump,   CommandKind::Unknown,    CommandKind::Jump,
                                         CommandKind::Choice, CommandKind::SetTimeout, CommandKind::Choice,
                                         CommandKind::Jump};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(map.commands[i].kind, kinds[i]) << i;
        EXPECT_EQ(map.commands[i].loop, i == 6) << i;
    }
    EXPECT_FALSE(map.commands[2].destinations[0].valid);
    EXPECT_EQ(map.commands[3].destinations[4].lba, 0u);
    EXPECT_TRUE(map.commands[3].destinations[4].valid);
}

// Two ways to one choice, one setting a time-out destination and one clearing it: the time-out
// goes to either target, both marked.
TEST(DiscMap, TimeOutTargetsThatDependOnThePath)
{
    auto disc = blank_disc(60);
    disc[2] = command_sector(0x44, destinations({{1, 10}, {2, 20}}));
    disc[10] = command_sector(0x80, msf_for(30));
    disc[11] = command_sector(0x40, msf_for(40));
    disc[20] = command_sector(0x80, kNoDestination);
    disc[21] = command_sector(0x40, msf_for(40));
    disc[40] = command_sector(0x44, destinations({{0, 45}, {5, 50}}));

    const DiscMap map = map_disc(raw_image(disc));
    std::vector<std::string> from_choice;
    for (const MapEdge& e : map.edges) {
        if (e.from == 40) {
            from_choice.push_back(edge_text(e));
        }
    }
    EXPECT_EQ(from_choice,
              (std::vector<std::string>{"40->45 start", "40->50 a", "40->30 timeout (path)", "40->45 timeout (path)"}));
    EXPECT_EQ(problem_texts(map), (std::vector<std::string>{"2: choice time-out has no valid target"}));
}

// A sheet's stream: the map starts at the stream track's first file-1 sector, a jump to the
// track's first sector enters there too, and a destination in another track is outside.
TEST(DiscMap, CueStreamTrack)
{
    auto stream = blank_disc(30);
    stream[3].subheader.file = 1;
    stream[8] = command_sector(0x40, msf_for(10)); // index 0: reading starts at index 3
    stream[20] = command_sector(0x40, msf_for(5)); // in the first track
    const DiscMap map = map_disc(cue_image(std::vector<TrackSpec>{{1, blank_disc(10)}, {2, stream}}));
    EXPECT_EQ(map.sector_count, 30u);
    EXPECT_EQ(map.stream_start, 13u);
    EXPECT_EQ(segment_texts(map),
              (std::vector<std::string>{"13-18 p0 s0 f- reached", "19-30 p0 s0 f- reached", "31-39 p0 s0 f- reached"}));
    EXPECT_EQ(edge_texts(map), (std::vector<std::string>{"13->13 loop", "13->19 loop_exit", "19->31 fall_through"}));
    EXPECT_EQ(problem_texts(map), (std::vector<std::string>{"30: destination 0 (start) outside the stream: LBA 5",
                                                            "30: jump without valid destination"}));
    EXPECT_TRUE(map.commands[0].loop);
}

// A button jump whose buttons lead to different places shows one edge per button with a
// destination; one whose every button leads to one place is a plain jump.
TEST(DiscMap, ButtonJumps)
{
    auto disc = blank_disc(40);
    disc[2] = command_sector(0x64, destinations({{0, 10}, {6, 20}}));
    disc[12] = command_sector(0x64, destinations({{0, 20}, {1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}}));
    disc[22] = command_sector(0x64, destinations({{5, 30}}));
    const DiscMap map = map_disc(raw_image(disc));
    EXPECT_EQ(edge_texts(map), (std::vector<std::string>{"0->10 start", "0->20 b", "3->10 fall_through", "10->20 jump",
                                                         "13->20 fall_through", "20->30 a", "20->23 fall_through",
                                                         "23->30 fall_through"}));
    EXPECT_EQ(problem_texts(map),
              (std::vector<std::string>{
                  "22: button jump without valid destination 0 (start): it falls through when no button is held"}));
}

TEST(DiscMap, NoStreamGivesAnEmptyMap)
{
    const DiscMap map = map_disc(DiscImage{});
    EXPECT_EQ(map.sector_count, 0u);
    EXPECT_TRUE(map.segments.empty());
    EXPECT_TRUE(map.commands.empty());
}

} // namespace
} // namespace marvex
