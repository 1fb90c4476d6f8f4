// States saved by released versions of marvex (tests/data/states/<version>/<disc>-<frame>.state, made
// with that version's --save-state): each loads in this version and resumes exactly where a run from
// the start to the same host frame stands, and plays on the same.
#include "core/player/player.hpp"
#include "core/player/snapshot/snapshot_format.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/picture_disc.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace marvex::test {
namespace {

namespace fs = std::filesystem;

const fs::path kStates = fs::path(MARVEX_TEST_DATA_DIR) / "states";

// The disc a corpus state was saved on, by the name before the dash: the sample disc, the demo disc
// as the build makes it, and a disc whose pictures come faster than they are shown (so that its
// states hold queued pictures), built as the tests build it.
fs::path disc_named(const std::string& name)
{
    static const TempDir dir;
    static const std::map<std::string, fs::path> discs{
        {"slideshow", fs::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.bin"},
        {"demo", fs::path(MARVEX_DEMO_DIR) / "demo.cue"},
        {"fast_pictures", write_raw_disc(dir, fast_pictures_disc(40, 20), "fast_pictures.bin")},
    };
    const auto found = discs.find(name);
    return found == discs.end() ? fs::path() : found->second;
}

struct CorpusState {
    std::string release; // the folder: the version that saved it
    fs::path path;
    std::string disc;
};

std::vector<CorpusState> corpus()
{
    std::vector<CorpusState> states;
    for (const auto& release : fs::directory_iterator(kStates)) {
        for (const auto& file : fs::directory_iterator(release.path())) {
            const std::string stem = file.path().stem().string();
            states.push_back({release.path().filename().string(), file.path(), stem.substr(0, stem.find('-'))});
        }
    }
    std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return states;
}

Player loaded(const fs::path& disc)
{
    Player player;
    EXPECT_TRUE(player.load_disc(disc).has_value()) << disc;
    return player;
}

TEST(StateCorpus, EveryReleasedStateResumesExactlyAsARunFromTheStart)
{
    const std::vector<CorpusState> states = corpus();
    ASSERT_GE(states.size(), 5u) << "the 0.2.0 states are missing from " << kStates;
    for (const CorpusState& c : states) {
        SCOPED_TRACE(c.path.string());
        const fs::path disc = disc_named(c.disc);
        ASSERT_FALSE(disc.empty()) << "no disc is known by the name " << c.disc;
        const std::vector<std::uint8_t> bytes = read_file(c.path);
        const auto info = describe_snapshot(bytes);
        ASSERT_TRUE(info.has_value()) << info.error().to_string();
        EXPECT_EQ(info->writer, c.release);
        EXPECT_LE(info->format, kSnapshotVersion);

        Player resumed = loaded(disc);
        const auto restored = resumed.restore_state(bytes);
        ASSERT_TRUE(restored.has_value()) << restored.error().to_string();
        ASSERT_EQ(resumed.host_frames(), info->host_frames);

        Player straight = loaded(disc);
        while (straight.host_frames() < info->host_frames) {
            straight.step_frame();
        }
        straight.take_audio_samples(); // a saved state holds the samples not yet taken, like this
        // Everything a state holds is the same: the new format written from both is byte for byte one.
        EXPECT_EQ(resumed.save_state(), straight.save_state());
        for (int i = 0; i < 90; ++i) {
            resumed.step_frame();
            straight.step_frame();
            ASSERT_EQ(resumed.take_audio_samples(), straight.take_audio_samples())
                << "host frame " << straight.host_frames();
            ASSERT_EQ(resumed.stats_line(), straight.stats_line());
        }
    }
}

} // namespace
} // namespace marvex::test
