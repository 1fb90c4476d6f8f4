// Save states through the libretro API: a restored state goes on exactly as the saved run did, as
// a frontend's save states, rewind and run-ahead use them; a refused one changes nothing.
#include "core/player/player.hpp"
#include "core/player/snapshot/snapshot_format.hpp"
#include "tests/libretro/core_frontend.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/picture_disc.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace marvex::test {
namespace {

const std::filesystem::path kSlideshow = std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.cue";
const std::filesystem::path kDemo = std::filesystem::path(MARVEX_DEMO_DIR) / "demo.cue";

// What one retro_run hands to the frontend.
struct Output {
    std::vector<std::uint32_t> picture;
    std::vector<std::int16_t> sound;
    bool operator==(const Output&) const = default;
};

// Runs host frames [first, first + count) with the presses' buttons held.
std::vector<Output> run_frames(CoreFrontend& core, const std::vector<Press>& presses, std::uint32_t first,
                               std::uint32_t count)
{
    std::vector<Output> outputs;
    for (std::uint32_t i = first; i < first + count; ++i) {
        core.run(held_at(presses, i));
        outputs.push_back({core.frame(), core.frame_sound()});
    }
    return outputs;
}

// The first host frame at which two runs differ, or "none".
std::string first_difference(const std::vector<Output>& a, const std::vector<Output>& b, std::uint32_t first)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (!(a[i] == b[i])) {
            return fmt::format("host frame {}: picture {}, sound {} against {} values", first + i,
                               a[i].picture == b[i].picture ? "same" : "differs", a[i].sound.size(), b[i].sound.size());
        }
    }
    return a.size() == b.size() ? "none" : "lengths differ";
}

// Loads the sample disc, runs `frames` host frames without presses and saves the state then.
std::vector<std::uint8_t> slideshow_state_after(CoreFrontend& core, std::uint32_t frames)
{
    std::vector<std::uint8_t> state;
    EXPECT_TRUE(core.load(kSlideshow));
    run_frames(core, {}, 0, frames);
    EXPECT_TRUE(core.serialize(state));
    return state;
}

// Presses all through a run, every 37 host frames by turns: the demo disc's menus and choices
// take them, its loops end on them.
std::vector<Press> busy_presses(std::uint32_t frames)
{
    constexpr std::array<PlaydiaButton, 5> kButtons{PlaydiaButton::Right, PlaydiaButton::A, PlaydiaButton::Start,
                                                    PlaydiaButton::Left, PlaydiaButton::B};
    std::vector<Press> presses;
    for (std::uint32_t i = 20, k = 0; i < frames; i += 37, ++k) {
        presses.push_back({i, kButtons[k % kButtons.size()]});
    }
    return presses;
}

// Pictures faster than they are shown, then a packet that overflows (written once per program; the
// folder goes when the program ends).
std::filesystem::path fast_pictures_path()
{
    static const TempDir dir;
    static const std::filesystem::path disc = write_raw_disc(dir, fast_pictures_disc(40, 20));
    return disc;
}

struct ReplayCase {
    const char* name;
    std::function<std::filesystem::path()> disc;
    std::uint32_t saved_after; // host frames run before the state is saved
    std::uint32_t replayed;    // host frames run on, twice
    bool presses;
};

void PrintTo(const ReplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveStateReplay : public ::testing::TestWithParam<ReplayCase> {};

// Serialize after N host frames, run M recording pictures and sounds, unserialize, run the same
// M again: the same pictures and sounds.
TEST_P(SaveStateReplay, RestoredStateRunsOnExactlyAsTheSavedOne)
{
    const ReplayCase& c = GetParam();
    const std::uint32_t end = c.saved_after + c.replayed;
    const std::vector<Press> presses = c.presses ? busy_presses(end) : std::vector<Press>{};
    CoreFrontend core;
    ASSERT_TRUE(core.load(c.disc()));
    run_frames(core, presses, 0, c.saved_after);
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(core.serialize(state));
    const std::vector<Output> first = run_frames(core, presses, c.saved_after, c.replayed);
    ASSERT_TRUE(core.unserialize(state));
    const std::vector<Output> again = run_frames(core, presses, c.saved_after, c.replayed);
    EXPECT_EQ(first_difference(first, again, c.saved_after), "none");
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(core.serialize(after));
    EXPECT_EQ(after.size(), state.size());
}

INSTANTIATE_TEST_SUITE_P(Discs, SaveStateReplay,
                         ::testing::Values(ReplayCase{"slideshow", [] { return kSlideshow; }, 100, 150, false},
                                           // Saved before the end of the disc, replayed across it and beyond.
                                           ReplayCase{"slideshow_end", [] { return kSlideshow; }, 1060, 80, false},
                                           // Saved after the end: the last picture stays, no sound comes.
                                           ReplayCase{"slideshow_after_end", [] { return kSlideshow; }, 1100, 30,
                                                      false},
                                           ReplayCase{"demo", [] { return kDemo; }, 300, 400, true},
                                           ReplayCase{"fast_pictures", fast_pictures_path, 12, 80, false}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// Rewind: a state after every host frame, then back in time by restoring older ones.
TEST(LibretroSaveState, RewindStepsBackToEarlierFrames)
{
    constexpr std::uint32_t kFrames = 300;
    const std::vector<Press> presses = busy_presses(kFrames);
    CoreFrontend core;
    ASSERT_TRUE(core.load(kDemo));
    std::vector<std::vector<std::uint8_t>> states(kFrames);
    std::vector<Output> outputs;
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(core.serialize(states[i])); // the state before host frame i
        const std::vector<Output> one = run_frames(core, presses, i, 1);
        outputs.push_back(one[0]);
    }
    for (std::uint32_t k = kFrames - 1; k > 0; k -= std::min<std::uint32_t>(k, 7)) {
        ASSERT_TRUE(core.unserialize(states[k]));
        const std::uint32_t count = std::min<std::uint32_t>(3, kFrames - k);
        const std::vector<Output> expected(outputs.begin() + k, outputs.begin() + k + count);
        ASSERT_EQ(first_difference(run_frames(core, presses, k, count), expected, k), "none");
    }
}

// Run-ahead: serialize, run one host frame, unserialize, run it again, every frame; what the
// frontend shows equals a straight run.
TEST(LibretroSaveState, RunAheadGivesTheStraightRun)
{
    constexpr std::uint32_t kFrames = 300;
    const std::vector<Press> presses = busy_presses(kFrames);
    std::vector<Output> straight;
    {
        CoreFrontend core;
        ASSERT_TRUE(core.load(kDemo));
        straight = run_frames(core, presses, 0, kFrames);
    }
    CoreFrontend core;
    ASSERT_TRUE(core.load(kDemo));
    std::vector<Output> ahead;
    std::vector<std::uint8_t> state;
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(core.serialize(state));
        run_frames(core, presses, i, 1);
        ASSERT_TRUE(core.unserialize(state));
        ahead.push_back(run_frames(core, presses, i, 1)[0]);
    }
    EXPECT_EQ(first_difference(ahead, straight, 0), "none");
}

// A state saved before retro_reset restores after it as if the reset never happened, and a state
// saved right after the reset is the one a fresh load gives.
TEST(LibretroSaveState, StatesHoldAcrossReset)
{
    std::vector<std::uint8_t> fresh;
    {
        CoreFrontend core;
        ASSERT_TRUE(core.load(kDemo));
        ASSERT_TRUE(core.serialize(fresh));
    }
    const std::vector<Press> presses = {{30, PlaydiaButton::Right}, {120, PlaydiaButton::A}};
    CoreFrontend core;
    ASSERT_TRUE(core.load(kDemo));
    run_frames(core, presses, 0, 200);
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(core.serialize(saved));
    const std::vector<Output> on = run_frames(core, presses, 200, 100);
    core.reset();
    std::vector<std::uint8_t> after_reset;
    ASSERT_TRUE(core.serialize(after_reset));
    EXPECT_EQ(after_reset, fresh);
    run_frames(core, {}, 0, 50);
    ASSERT_TRUE(core.unserialize(saved));
    EXPECT_EQ(first_difference(run_frames(core, presses, 200, 100), on, 200), "none");
}

// The one fixed size holds every state with up to four pictures waiting, however long the packet
// being gathered grows, and is no looser than a full packet and one picture. On a disc whose
// pictures come faster than they are shown, more wait for a while: a state that does not fit is not
// saved, and saving works again once they have been shown (a player stepped beside the core tells
// what each state holds).
TEST(LibretroSaveState, StatesFitTheFixedSizeWhileFewPicturesWait)
{
    CoreFrontend core;
    EXPECT_EQ(core.serialize_size(), 0u) << "no disc, no state";
    ASSERT_TRUE(core.load(fast_pictures_path()));
    const std::size_t size = core.serialize_size();
    EXPECT_EQ(size, max_snapshot_bytes(4, 0));
    Player beside;
    ASSERT_TRUE(beside.load_disc(fast_pictures_path()));
    std::size_t largest = 0;
    int refused = 0;
    for (int i = 0; i < 90; ++i) {
        core.run({});
        ASSERT_EQ(beside.step_frame(), StopReason::Ok);
        beside.take_audio_samples();
        ASSERT_EQ(core.serialize_size(), size);
        std::vector<std::uint8_t> state;
        const bool saved = core.serialize(state);
        ASSERT_EQ(saved, beside.save_state().size() <= size) << "host frame " << i;
        EXPECT_TRUE(saved || beside.queued_frames() > 4) << "host frame " << i;
        if (!saved) {
            ++refused;
            continue;
        }
        const auto snapshot = unpad_snapshot(state);
        ASSERT_TRUE(snapshot);
        largest = std::max(largest, snapshot->size());
    }
    EXPECT_GT(refused, 0);
    EXPECT_LE(size - largest, kMaxPacketBytes + 4 + kRgbFrameBytes);
}

// A frontend draws the last picture again from where the core handed it (paused, screenshots):
// restoring a state or a reset does not take that memory away or change it.
TEST(LibretroSaveState, LastPictureStaysWhereTheFrontendHasIt)
{
    CoreFrontend core;
    const std::vector<std::uint8_t> state = slideshow_state_after(core, 50);
    run_frames(core, {}, 50, 30);
    const std::vector<std::uint32_t> shown = core.frame();
    const std::uint32_t* address = core.frame_address();
    ASSERT_TRUE(core.unserialize(state));
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), address));
    core.reset();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), address));
}

// A choice at LBA 2: A leads to the sample disc's first picture at LBA 10, any other button to its
// twelfth at LBA 40; blank sectors between and after them.
std::filesystem::path two_branch_path()
{
    static const TempDir dir;
    static const std::filesystem::path disc = [] {
        const auto pictures = picture_sectors_from_image(kSlideshow.parent_path() / "slideshow.bin", 12);
        std::vector<SectorSpec> sectors(80, blank_sector());
        std::array<Msf, kDestinationCount> destinations{};
        destinations.fill(msf_for(40));
        destinations[5] = msf_for(10);
        sectors[2] = command_sector(0x44, destinations);
        std::copy(pictures[0].begin(), pictures[0].end(), sectors.begin() + 10);
        std::copy(pictures[11].begin(), pictures[11].end(), sectors.begin() + 40);
        return write_raw_disc(dir, sectors);
    }();
    return disc;
}

// After 12 host frames each branch of the choice has shown one picture, so the two runs have shown
// as many pictures, but other ones: the host frame after restoring the state of one branch in the
// other (a frame that shows no new picture) shows the state's picture, not the one shown last.
TEST(LibretroSaveState, RestoredPictureShowsWhereAsManyPicturesWereShown)
{
    CoreFrontend core;
    ASSERT_TRUE(core.load(two_branch_path()));
    const std::vector<Output> first = run_frames(core, {{3, PlaydiaButton::A}}, 0, 12);
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(core.serialize(state));
    core.reset();
    const std::vector<Output> other = run_frames(core, {{3, PlaydiaButton::B}}, 0, 12);
    ASSERT_NE(first.back().picture, first.front().picture) << "the branch shows its picture";
    ASSERT_NE(first.back().picture, other.back().picture);
    ASSERT_TRUE(core.unserialize(state));
    EXPECT_EQ(run_frames(core, {}, 12, 1)[0].picture, first.back().picture);
}

// The frontend's buffer may hold anything before: the state is the same bytes, padded with zeros.
TEST(LibretroSaveState, SerializeFillsTheWholeBuffer)
{
    CoreFrontend core;
    const std::vector<std::uint8_t> zeroed = slideshow_state_after(core, 100);
    std::vector<std::uint8_t> dirty(zeroed.size(), 0xEE);
    ASSERT_TRUE(core.serialize_into(dirty));
    EXPECT_EQ(dirty, zeroed);
    // A buffer shorter than the state itself is refused.
    std::vector<std::uint8_t> short_buffer(unpad_snapshot(zeroed)->size() - 1, 0);
    EXPECT_FALSE(core.serialize_into(short_buffer));
    ASSERT_FALSE(core.log().empty());
    EXPECT_EQ(core.log().back().level, RETRO_LOG_ERROR);
    EXPECT_EQ(core.log().back().text.rfind("Error: save state", 0), 0u) << core.log().back().text;
}

// A state the core refuses returns false, says why in the log and changes nothing: the next host
// frames are those of a core that never saw it.
TEST(LibretroSaveState, RefusedStateChangesNothing)
{
    std::vector<std::uint8_t> other_disc;
    {
        CoreFrontend core;
        other_disc = slideshow_state_after(core, 10);
    }
    const std::vector<Press> presses = busy_presses(160);
    std::vector<Output> reference;
    std::vector<std::uint8_t> good;
    {
        CoreFrontend core;
        ASSERT_TRUE(core.load(kDemo));
        reference = run_frames(core, presses, 0, 100);
        ASSERT_TRUE(core.serialize(good));
        const std::vector<Output> on = run_frames(core, presses, 100, 60);
        reference.insert(reference.end(), on.begin(), on.end());
    }
    auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const std::size_t length = unpad_snapshot(good)->size();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"damaged", changed(length / 2, static_cast<std::uint8_t>(good[length / 2] ^ 0x40)),
         "the snapshot is damaged (CRC-32 mismatch)"},
        {"padding not zero", changed(good.size() - 1, 1), "the snapshot is damaged: invalid padding"},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length / 2)),
         "the snapshot is truncated"},
        {"not a state", std::vector<std::uint8_t>(good.size(), 0), "not a marvex snapshot (wrong magic)"},
        {"another disc", other_disc, "the snapshot belongs to another disc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreFrontend core;
        ASSERT_TRUE(core.load(kDemo));
        run_frames(core, presses, 0, 100);
        EXPECT_FALSE(core.unserialize(c.bytes));
        ASSERT_FALSE(core.log().empty());
        EXPECT_EQ(core.log().back().level, RETRO_LOG_ERROR);
        EXPECT_EQ(core.log().back().text, "Error: load state\n\nCaused by:\n    " + c.reason + "\n");
        const std::vector<Output> expected(reference.begin() + 100, reference.end());
        EXPECT_EQ(first_difference(run_frames(core, presses, 100, 60), expected, 100), "none");
    }
}

// A state the core saved (the snapshot and its zeros) is a state of the program too: marvex
// --load-state resumes from it exactly as an uninterrupted headless run goes on, and refuses it
// once a byte of its padding is not zero.
TEST(LibretroSaveState, CoreStatesLoadInTheProgram)
{
    CoreFrontend core;
    const std::vector<std::uint8_t> state = slideshow_state_after(core, 40);
    ASSERT_GT(state.size(), unpad_snapshot(state)->size()) << "the core's state is padded";
    TempDir dir;
    write_file(dir / "core.state", state);
    const auto straight = run_marvex({"--headless", "--frames", "90", kSlideshow.string()});
    ASSERT_EQ(straight.status, 0) << straight.err;
    const auto resumed = run_marvex(
        {"--headless", "--frames", "90", "--load-state", (dir / "core.state").string(), kSlideshow.string()});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const auto lines = lines_of(resumed.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), lines_of(straight.out).back());
    EXPECT_EQ(lines.front().substr(0, lines.front().find(' ')), "host_frame=60");

    std::vector<std::uint8_t> damaged = state;
    damaged.back() = 1;
    write_file(dir / "damaged.state", damaged);
    const auto refused = run_marvex(
        {"--headless", "--frames", "90", "--load-state", (dir / "damaged.state").string(), kSlideshow.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the snapshot is damaged: invalid padding"), std::string::npos) << refused.err;
}

// A state saved by marvex 0.2.0, padded with zeros to the core's state size as a frontend keeps it,
// loads into the core, which goes on as it does after a straight run to the same host frame.
TEST(LibretroSaveState, StatesOfEarlierReleasesLoad)
{
    const std::filesystem::path data = MARVEX_TEST_DATA_DIR;
    const std::vector<std::uint8_t> old_state = read_file(data / "states" / "0.2.0" / "slideshow-45.state");
    CoreFrontend core;
    ASSERT_TRUE(core.load(data / "slideshow" / "slideshow.bin"));
    std::vector<Output> straight = run_frames(core, {}, 0, 46 + 60);
    straight.erase(straight.begin(), straight.begin() + 46);

    std::vector<std::uint8_t> padded;
    ASSERT_TRUE(core.serialize(padded));
    ASSERT_GT(padded.size(), old_state.size());
    std::fill(padded.begin(), padded.end(), 0);
    std::copy(old_state.begin(), old_state.end(), padded.begin());
    ASSERT_TRUE(core.unserialize(padded));
    EXPECT_EQ(first_difference(straight, run_frames(core, {}, 46, 60), 46), "none");
}

TEST(LibretroSaveState, NothingToSaveOrRestoreWithoutADisc)
{
    std::vector<std::uint8_t> good;
    {
        CoreFrontend core;
        good = slideshow_state_after(core, 0);
    }
    CoreFrontend core;
    std::vector<std::uint8_t> buffer(good.size(), 0);
    EXPECT_FALSE(core.serialize_into(buffer));
    EXPECT_FALSE(core.unserialize(good));
    ASSERT_FALSE(core.log().empty());
    EXPECT_EQ(core.log().back().text, "Error: load state\n\nCaused by:\n    no disc is loaded\n");
}

} // namespace
} // namespace marvex::test
