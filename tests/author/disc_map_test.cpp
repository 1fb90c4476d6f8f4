// `marvex --map` on mastered discs: the demo disc and the menu disc of the tests give the maps
// written down by hand from their scripts, and the DOT form renders with Graphviz.
#include "core/common/path_names.hpp"
#include "tests/author/colour_disc.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// The DOT form renders without a message from Graphviz.
void expect_renders(const std::string& disc, const TempDir& dir)
{
    const ProcessResult dot = run_marvex({"--map", "--map-format", "dot", disc});
    ASSERT_EQ(dot.status, 0) << dot.err;
    EXPECT_EQ(dot.out.rfind("digraph disc_map {", 0), 0u);
    write_file(dir / "map.dot", dot.out);
    const ProcessResult svg =
        run_host_program({"dot", "-Tsvg", host_path(dir / "map.dot"), "-o", host_path(dir / "map.svg")});
    EXPECT_EQ(svg.status, 0);
    EXPECT_EQ(svg.err, "");
    EXPECT_TRUE(std::filesystem::file_size(dir / "map.svg") > 0);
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
