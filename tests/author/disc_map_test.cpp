// `marvex --map` on mastered discs: the demo disc and the menu disc of the tests give the maps
// written down by hand from their scripts, and the DOT form renders with Graphviz. Small discs
// built sector by sector show what the drawing makes of filler, choices and paths.
#include "core/common/path_names.hpp"
#include "tests/author/colour_disc.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace marvex::test {
namespace {

using Json = nlohmann::ordered_json;

Json expected_map(const std::string& name, const std::string& path)
{
    std::ifstream in(std::filesystem::path(MARVEX_TEST_DATA_DIR) / "map" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json expected = Json::parse(text.str());
    expected["disc"]["path"] = display_path(path_from_utf8(path));
    return expected;
}

// The map as JSON equals the expectation, keys in the same order.
void expect_map(const std::string& disc, const std::string& expectation)
{
    const ProcessResult run = run_marvex({"--map", disc});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json map = Json::parse(run.out);
    const Json expected = expected_map(expectation, disc);
    for (const char* part : {"disc", "commands", "segments", "edges", "unreachable", "problems"}) {
        EXPECT_EQ(map[part], expected[part]) << part << ":\n" << map[part].dump(1);
    }
    EXPECT_EQ(map, expected); // and nothing else, in this order
    EXPECT_EQ(run.out.back(), '\n');
}

// The DOT form of a disc's map, run in `cwd` when given.
std::string map_dot_of(const std::string& disc, const std::string& cwd = {})
{
    const ProcessResult dot = run_marvex({"--map", "--map-format", "dot", disc}, {}, cwd);
    EXPECT_EQ(dot.status, 0) << dot.err;
    EXPECT_EQ(dot.err, "");
    EXPECT_EQ(dot.out.rfind("digraph disc_map {", 0), 0u);
    return dot.out;
}

// Graphviz draws the DOT text as SVG without a message; the SVG's text.
std::string render_svg(const std::string& dot_text, const TempDir& dir)
{
    write_file(dir / "map.dot", dot_text);
    const ProcessResult svg =
        run_host_program({"dot", "-Tsvg", host_path(dir / "map.dot"), "-o", host_path(dir / "map.svg")});
    EXPECT_EQ(svg.status, 0);
    EXPECT_EQ(svg.err, "");
    const std::vector<std::uint8_t> bytes = read_file(dir / "map.svg");
    EXPECT_FALSE(bytes.empty());
    return std::string(bytes.begin(), bytes.end());
}

// The DOT form renders without a message from Graphviz.
void expect_renders(const std::string& disc, const TempDir& dir)
{
    render_svg(map_dot_of(disc), dir);
}

// The lines of DOT text that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

// Segment boxes and the filler note: node statements outside the legend.
std::vector<std::string> node_lines(const std::string& dot_text)
{
    std::vector<std::string> out;
    for (const std::string& line : lines_of(dot_text)) {
        if (line.find(" [") != std::string::npos && line.find(" -> ") == std::string::npos &&
            line.rfind("  s", 0) == 0) {
            out.push_back(line);
        }
    }
    for (const std::string& note : lines_starting(dot_text, "  unreachable_filler ")) {
        out.push_back(note);
    }
    return out;
}

std::vector<SectorSpec> blank_sectors(std::size_t count)
{
    return std::vector<SectorSpec>(count, blank_sector());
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

// The end-of-file sector: data, end of record, end of file.
SectorSpec end_of_stream()
{
    return SectorSpec{{1, 0, 0x89, 0}, {}};
}

void put_picture(std::vector<SectorSpec>& disc, std::size_t at)
{
    const std::vector<std::uint8_t> piece{1, 2, 3};
    disc[at] = picture_data_sector(piece);
    disc[at + 1] = picture_end_sector(piece);
}

// Two choices (0x44 answered by up and a, time-out to 20; 0x50 answered by b, time-out to 40),
// a loop, three stretches of filler that nothing reaches (6-9 after the first choice, 15-19 after
// the second, 27-29 after a stray time-out command), one unreachable command (26) and one
// unreachable picture (35-39), and the end-of-file sector at 44.
std::vector<SectorSpec> drawing_disc()
{
    auto disc = blank_sectors(50);
    put_picture(disc, 0);
    disc[4] = command_sector(0x80, msf_for(20));
    disc[5] = command_sector(0x44, destinations({{1, 10}, {5, 30}}));
    put_picture(disc, 10);
    disc[13] = command_sector(0x80, msf_for(40));
    disc[14] = command_sector(0x50, destinations({{6, 0}}));
    put_picture(disc, 20);
    disc[24] = command_sector(0x40, msf_for(20));
    disc[25] = command_sector(0x40, msf_for(40));
    disc[26] = command_sector(0x80, msf_for(0));
    disc[34] = command_sector(0x40, msf_for(40));
    put_picture(disc, 35);
    disc[44] = end_of_stream();
    return disc;
}

TEST(DiscMapOutput, DemoDisc)
{
    expect_map(MARVEX_DEMO_CUE, "demo.json");
    TempDir dir;
    expect_renders(MARVEX_DEMO_CUE, dir);
}

TEST(DiscMapOutput, MenuDisc)
{
    TempDir dir;
    master_menu_disc(dir.path());
    expect_map((dir / "menu.cue").string(), "menu.json");
    expect_renders((dir / "menu.cue").string(), dir);
}

// Every box starts with its segment's start LBA; the choices are hexagons that name their buttons and
// their time-out; unreachable segments with a picture or a command stay grey boxes, while the
// filler is one note, and no arrow leads to or from it.
TEST(DiscMapDrawing, BoxesChoicesAndFiller)
{
    TempDir dir;
    const std::string disc = write_raw_disc(dir, drawing_disc()).string();
    const std::string dot = map_dot_of(disc);
    const std::string grey = ", style=dashed, color=gray50, fontcolor=gray50";
    EXPECT_EQ(node_lines(dot),
              (std::vector<std::string>{
                  R"(  s0 [label="LBA 0, 0:00\n0.07 s, 1 picture", peripheries=2];)",
                  R"(  s5 [label="LBA 5, 0:00\n0.01 s, 0 pictures\nchoice: up, a\ntime-out after 10 s: LBA 20", )"
                  R"(shape=hexagon];)",
                  R"(  s10 [label="LBA 10, 0:00\n0.05 s, 1 picture"];)",
                  R"(  s14 [label="LBA 14, 0:00\n0.01 s, 0 pictures\nchoice: b\ntime-out after 10 s: LBA 40", )"
                  R"(shape=hexagon];)",
                  R"(  s20 [label="LBA 20, 0:00\n0.07 s, 1 picture"];)",
                  R"(  s25 [label="LBA 25, 0:00\n0.01 s, 0 pictures"];)",
                  R"(  s26 [label="LBA 26, 0:00\n0.01 s, 0 pictures")" + grey + "];",
                  R"(  s30 [label="LBA 30, 0:00\n0.07 s, 0 pictures"];)",
                  R"(  s35 [label="LBA 35, 0:00\n0.07 s, 1 picture")" + grey + "];",
                  R"(  s40 [label="LBA 40, 0:00\n0.07 s, 0 pictures"];)",
                  R"(  unreachable_filler [shape=note, label="3 unreachable filler segments\n(no pictures, )"
                  R"(no commands)\nLBA 6, 15, 27")" +
                      grey + "];",
              }));
    std::vector<std::string> arrows;
    for (const std::string& line : lines_starting(dot, "  s")) {
        if (line.find(" -> ") != std::string::npos) {
            arrows.push_back(line);
        }
    }
    EXPECT_EQ(arrows, (std::vector<std::string>{
                          "  s0 -> s5 [style=dashed];",
                          "  s5 -> s10 [label=\"up\"];",
                          "  s5 -> s30 [label=\"a\"];",
                          "  s5 -> s20 [label=\"time-out\"];",
                          "  s10 -> s14 [style=dashed];",
                          "  s14 -> s0 [label=\"b\"];",
                          "  s14 -> s40 [label=\"time-out\"];",
                          "  s20 -> s20 [label=\"loop\"];",
                          "  s20 -> s25 [label=\"loop exit\", style=dashed];",
                          "  s25 -> s40;",
                          "  s30 -> s40;",
                          "  s35 -> s40 [style=dashed];",
                      }));
    TempDir render;
    render_svg(dot, render);
    EXPECT_EQ(map_dot_of(disc), dot); // the same text every time
}

// The legend draws one sample arrow of each kind, dashed for reading going on, beside words that
// Graphviz shows as text.
TEST(DiscMapDrawing, Legend)
{
    TempDir dir;
    const std::string dot = map_dot_of(write_raw_disc(dir, drawing_disc()).string());
    const std::size_t begin = dot.find("  subgraph cluster_legend {\n");
    ASSERT_NE(begin, std::string::npos) << dot;
    const std::size_t end = dot.find("\n  }\n", begin);
    ASSERT_NE(end, std::string::npos) << dot;
    const std::string cluster = dot.substr(begin, end - begin);
    EXPECT_NE(cluster.find("    label=\"Legend\";\n"), std::string::npos) << cluster;
    EXPECT_EQ(lines_starting(cluster, "    legend_starts:"),
              (std::vector<std::string>{
                  "    legend_starts:button:e -> legend_words:button:w;",
                  "    legend_starts:timeout:e -> legend_words:timeout:w;",
                  "    legend_starts:loop:e -> legend_words:loop:w;",
                  "    legend_starts:jump:e -> legend_words:jump:w;",
                  "    legend_starts:loop_exit:e -> legend_words:loop_exit:w [style=dashed];",
                  "    legend_starts:fall_through:e -> legend_words:fall_through:w [style=dashed];",
              }));
    const std::string svg = render_svg(dot, dir);
    for (const char* words : {
             "button names (up, a, ...): the buttons that answer a choice or take a button jump",
             "time-out: a choice left unanswered for 10 s (300 host frames)",
             "loop: the jump back, taken while no button is pressed",
             "no label: a jump",
             "loop exit: a button held or pressed during the loop; reading goes on",
             "no label: reading goes on into the next segment",
         }) {
        std::string shown; // Graphviz writes '-' as a character reference
        for (const char* c = words; *c != '\0'; ++c) {
            shown += *c == '-' ? std::string("&#45;") : std::string(1, *c);
        }
        EXPECT_NE(svg.find(shown), std::string::npos) << words;
    }
    EXPECT_EQ(svg.find("&lt;table"), std::string::npos); // the table is drawn, not shown as text
}

struct ChoiceCase {
    const char* name;
    std::vector<SectorSpec> disc;
    LBA segment;       // the choice's segment
    std::string lines; // what the choice adds to its box
};

// Three ways to the choice at 40, setting its time-out to 30, to 35, or clearing it (so that the
// choice's own start destination, 45, applies); the choice at 2 has no time-out target at all.
std::vector<SectorSpec> three_path_disc()
{
    auto disc = blank_sectors(60);
    disc[2] = command_sector(0x44, destinations({{1, 10}, {2, 20}, {3, 25}}));
    disc[10] = command_sector(0x80, msf_for(30));
    disc[11] = command_sector(0x40, msf_for(40));
    disc[20] = command_sector(0x80, kNoDestination);
    disc[21] = command_sector(0x40, msf_for(40));
    disc[25] = command_sector(0x80, msf_for(35));
    disc[26] = command_sector(0x40, msf_for(40));
    disc[40] = command_sector(0x44, destinations({{0, 45}, {5, 50}}));
    return disc;
}

std::vector<SectorSpec> choice_without_destinations_disc()
{
    auto disc = blank_sectors(10);
    disc[3] = command_sector(0x50, destinations({}));
    return disc;
}

TEST(DiscMapDrawing, ChoiceBoxes)
{
    const ChoiceCase cases[] = {
        {"time-out by path", three_path_disc(), 40,
         R"(\nchoice: start, a\ntime-out after 10 s: LBA 30, 35 or 45, by the path taken)"},
        {"no time-out target", three_path_disc(), 0,
         R"(\nchoice: up, down, left\ntime-out after 10 s: no target, it keeps waiting)"},
        {"no destinations", choice_without_destinations_disc(), 0, R"(\nchoice without valid destinations: skipped)"},
    };
    for (const ChoiceCase& c : cases) {
        TempDir dir;
        const std::string dot = map_dot_of(write_raw_disc(dir, c.disc).string());
        const auto box = lines_starting(dot, fmt::format("  s{} [label=\"LBA {}, ", c.segment, c.segment));
        ASSERT_EQ(box.size(), 1u) << c.name << "\n" << dot;
        EXPECT_NE(box[0].find(c.lines + "\", shape=hexagon"), std::string::npos) << c.name << "\n" << box[0];
        render_svg(dot, dir);
    }
}

// Many filler segments: the note counts them all and lists the first forty start LBAs, eight a line.
TEST(DiscMapDrawing, LongFillerList)
{
    constexpr LBA kFillers = 45;
    auto disc = blank_sectors(kFillers * 10 + 1);
    std::string listed;
    for (LBA k = 0; k < kFillers; ++k) {
        disc[k * 10 + 4] = command_sector(0x40, msf_for(k * 10 + 10)); // jumps over k*10+5 to k*10+9
        if (k < 40) {
            listed += fmt::format("{}{}", k == 0 ? " " : (k % 8 == 0 ? ",\\n" : ", "), k * 10 + 5);
        }
    }
    disc[kFillers * 10] = end_of_stream();
    TempDir dir;
    const std::string dot = map_dot_of(write_raw_disc(dir, disc).string());
    const auto note = lines_starting(dot, "  unreachable_filler ");
    ASSERT_EQ(note.size(), 1u) << dot;
    EXPECT_EQ(note[0], R"(  unreachable_filler [shape=note, label="45 unreachable filler segments\n(no pictures, )"
                       R"(no commands)\nLBA)" +
                           listed + R"(\nand 5 more", style=dashed, color=gray50, fontcolor=gray50];)");
    EXPECT_EQ(dot.find("s5 "), std::string::npos); // no box, no arrow
    render_svg(dot, dir);
}

#if !defined(_WIN32)
// The disc's name is the drawing's title: quotes and backslashes are escaped, so that Graphviz
// shows the name as it is; control characters are left out.
TEST(DiscMapDrawing, TitleEscaped)
{
    TempDir dir;
    const std::string name = "a \"quoted\" \\N\tname.bin";
    write_raw_disc(dir, drawing_disc(), name);
    const std::string dot = map_dot_of(name, dir.path().string());
    EXPECT_EQ(lines_starting(dot, "  label="), (std::vector<std::string>{R"(  label="a \"quoted\" \\Nname.bin";)"}));
    const std::string svg = render_svg(dot, dir);
    EXPECT_NE(svg.find(">a &quot;quoted&quot; \\Nname.bin</text>"), std::string::npos) << svg;
}
#endif

// Load errors are those of playing; a map needs a disc.
TEST(DiscMapOutput, Errors)
{
    TempDir dir;
    const ProcessResult missing = run_marvex({"--map", (dir / "none.cue").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("Error: load disc\n\nCaused by:\n", 0), 0u) << missing.err;
    EXPECT_EQ(missing.out, "");
    const ProcessResult no_disc = run_marvex({"--map"});
    EXPECT_EQ(no_disc.status, 1);
    EXPECT_EQ(no_disc.err, "Error: provide a disc path (optional --headless)\n");
}

} // namespace
} // namespace marvex::test
