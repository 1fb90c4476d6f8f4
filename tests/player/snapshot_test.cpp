// Snapshots in memory: a player restored from a snapshot goes on exactly as the one it was saved
// from, and every refused snapshot leaves the player as it was.
#include "tests/player/player_fixture.hpp"

#include "core/common/crc32.hpp"
#include "core/common/version.hpp"
#include "core/player/snapshot/snapshot_format.hpp"
#include "core/video/structure/payload_framing.hpp"
#include "tests/support/picture_disc.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace marvex {
namespace {

using namespace test;

std::vector<std::uint8_t> noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Stereo and mono sound, a time-out and a choice (start leads to a loop, a to more sound, the
// time-out to the last part), on a raw disc of 80 sectors.
std::vector<SectorSpec> menu_disc()
{
    auto disc = blank_disc(80);
    disc[0] = sound_sector(noise(2324, 1), 0x01); // stereo, 37,800 Hz
    disc[1] = sound_sector(noise(2324, 2), 0x04); // mono, 18,900 Hz
    disc[2] = command_sector(0x80, msf_for(60));  // time-out destination
    std::array<Msf, kDestinationCount> choice{};
    choice.fill(msf_for(30));
    choice[0] = msf_for(10); // start
    disc[3] = command_sector(0x44, choice);
    disc[10] = sound_sector(noise(2324, 3), 0x00);
    disc[12] = command_sector(0x40, msf_for(10)); // a loop until a button is pressed
    disc[14] = sound_sector(noise(2324, 4), 0x01);
    disc[30] = sound_sector(noise(2324, 5), 0x05);
    disc[60] = sound_sector(noise(2324, 6), 0x00);
    return disc;
}

Player sample_player()
{
    Player player;
    EXPECT_TRUE(player.load_disc(std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow/slideshow.cue"));
    return player;
}

using Presses = std::map<std::uint64_t, PlaydiaButton>; // host frame -> button held for five frames

void step(Player& player, const Presses& presses)
{
    ButtonSet held;
    for (const auto& [frame, button] : presses) {
        if (frame <= player.host_frames() && player.host_frames() - frame < 5) {
            held[button] = true;
        }
    }
    player.set_buttons(held);
    player.step_frame();
}

// Everything a host frame outputs.
std::string output_of(Player& player)
{
    const auto samples = player.take_audio_samples();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    return fmt::format("{} host_frames={} track_idx={} read_lba={} audio={} audio_crc={:08x}", player.stats_line(),
                       player.host_frames(), player.track_index(), player.read_lba(), samples.size(),
                       crc32(std::span(bytes, samples.size() * 2)));
}

struct ContractCase {
    const char* name;
    bool sample_disc;
    Presses presses;
    std::vector<std::uint64_t> save_after; // host frames
    std::uint64_t until;
};

// Run A saves after host frame N; a fresh player B restores the snapshot; both go on to the end,
// frame by frame alike, and B's own snapshot equals A's.
TEST(Snapshot, RestoredPlayerGoesOnExactlyAsTheSavedOne)
{
    const std::vector<ContractCase> cases = {
        {"sample disc", true, {}, {0, 1, 2, 3, 100}, 130},
        {"menu, time-out", false, {}, {0, 1, 2, 150, 300, 301, 302, 303}, 320},
        {"menu, start then loop exit",
         false,
         {{3, PlaydiaButton::Start}, {40, PlaydiaButton::B}},
         {2, 3, 4, 30, 41},
         60},
        {"menu, a", false, {{10, PlaydiaButton::A}}, {9, 10, 11, 12}, 40},
    };
    for (const ContractCase& c : cases) {
        for (const std::uint64_t n : c.save_after) {
            SCOPED_TRACE(fmt::format("{}, saved after host frame {}", c.name, n));
            Player a = c.sample_disc ? sample_player() : player_with(menu_disc());
            while (a.host_frames() <= n) {
                step(a, c.presses);
            }
            const auto snapshot = a.save_state();
            Player b = c.sample_disc ? sample_player() : player_with(menu_disc());
            ASSERT_TRUE(b.restore_state(snapshot)) << b.restore_state(snapshot).error().to_string();
            EXPECT_EQ(b.save_state(), snapshot);
            EXPECT_EQ(output_of(b), output_of(a)) << "samples not taken yet are restored";
            while (a.host_frames() < c.until) {
                step(a, c.presses);
                step(b, c.presses);
                ASSERT_EQ(output_of(b), output_of(a)) << "host frame " << a.host_frames();
            }
            EXPECT_EQ(b.frame_buffer().pixels, a.frame_buffer().pixels);
        }
    }
}

// The table's frames reach the moments that matter: a picture half gathered, a picture queued and
// sound not taken, a pending choice, the end of the disc.
TEST(Snapshot, TableFramesCoverTheInterestingMoments)
{
    Player sample = sample_player();
    step(sample, {});
    step(sample, {});
    EXPECT_GT(sample.stream().state().track_index, 0u);
    while (sample.host_frames() <= 100) {
        step(sample, {});
    }
    EXPECT_GT(sample.video().packet_size(), 0u) << "a picture is being gathered";
    EXPECT_FALSE(sample.audio_samples().empty());

    Player menu = player_with(menu_disc());
    step(menu, {});
    EXPECT_FALSE(menu.audio_samples().empty());
    step(menu, {});
    EXPECT_TRUE(menu.waiting());
    while (menu.host_frames() <= 300) {
        step(menu, {});
    }
    EXPECT_TRUE(menu.waiting()) << "frame 300 waits, 301 times out";
    step(menu, {});
    EXPECT_FALSE(menu.waiting());
}

// A restore onto a player that has played on takes it back to the saved moment.
TEST(Snapshot, RestoreGoesBackInTime)
{
    Player player = player_with(menu_disc());
    step(player, {});
    const auto snapshot = player.save_state();
    const std::string saved = player.stats_line();
    for (int i = 0; i < 20; ++i) {
        step(player, {{3, PlaydiaButton::A}});
    }
    ASSERT_TRUE(player.restore_state(snapshot));
    EXPECT_EQ(player.stats_line(), saved);
    EXPECT_EQ(player.host_frames(), 1u);
    EXPECT_EQ(player.save_state(), snapshot);
}

// Rewrites the CRC-32 after a change, so that the change itself is what the reader meets.
std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> bytes)
{
    const std::size_t end = bytes.size() - kSnapshotTrailerBytes;
    const std::uint32_t crc = crc32(std::span(bytes).first(end));
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[end + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return bytes;
}

TEST(Snapshot, RefusedSnapshotsLeaveThePlayerAsItWas)
{
    Player source = player_with(menu_disc());
    step(source, {});
    step(source, {});
    const auto good = source.save_state();
    auto truncated = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
    auto flipped = [&](std::size_t at) {
        auto bytes = good;
        bytes[at] ^= 0x10;
        return bytes;
    };
    auto version = good; // a newer format, written by a newer marvex
    version[8] = 3;
    std::copy_n("0.4.0\0", 6, version.begin() + 28);
    auto no_writer = version; // ... whose writer's field holds no version
    no_writer[28] = 0x01;
    auto unknown = good;
    unknown[8] = 0;
    auto bad_writer = good;
    bad_writer[30] = 0x7F;
    auto bad_flag = good;
    bad_flag[kSnapshotHeaderBytes] = 2; // the read toggle
    auto longer = good;
    longer.push_back(0);

    Player other_disc_player = player_with(blank_disc(80));
    step(other_disc_player, {});

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    const std::string truncated_text = "the snapshot is truncated";
    const std::string damaged = "the snapshot is damaged (CRC-32 mismatch)";
    const std::vector<Case> cases = {
        {"empty", {}, "the file is empty"},
        {"magic only", truncated(8), truncated_text},
        {"half the magic", truncated(4), truncated_text},
        {"header only", truncated(kSnapshotHeaderBytes), truncated_text},
        {"half the payload", truncated(good.size() / 2), truncated_text},
        {"no CRC", truncated(good.size() - 4), truncated_text},
        {"one byte short", truncated(good.size() - 1), truncated_text},
        {"one byte more", longer, damaged},
        {"flipped identity byte", flipped(13), damaged},
        {"flipped payload byte", flipped(good.size() / 2), damaged},
        {"flipped CRC byte", flipped(good.size() - 1), damaged},
        {"wrong magic", flipped(0), "not a marvex snapshot (wrong magic)"},
        {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a marvex snapshot (wrong magic)"},
        {"newer version", with_crc(version),
         std::string("saved by marvex 0.4.0 (snapshot format 3); this is ") + marvex_version() +
             ", which reads formats 1 to 2"},
        {"newer version, no writer", with_crc(no_writer),
         "snapshot format version 3 cannot be read: this marvex reads formats 1 to 2"},
        {"format 0", with_crc(unknown), "snapshot format version 0 cannot be read: this marvex reads formats 1 to 2"},
        {"writer not text", with_crc(bad_writer), "the snapshot is damaged: invalid writer version"},
        {"another disc", other_disc_player.save_state(), "the snapshot belongs to another disc"},
        {"invalid flag", with_crc(bad_flag), "the snapshot is damaged: invalid read toggle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = player_with(menu_disc());
        for (int i = 0; i < 7; ++i) {
            step(player, {});
        }
        const auto before = player.save_state();
        const auto restored = player.restore_state(c.bytes);
        ASSERT_FALSE(restored);
        EXPECT_EQ(restored.error().to_string(), c.error);
        EXPECT_EQ(player.save_state(), before);
    }
    Player no_disc;
    const auto restored = no_disc.restore_state(good);
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().to_string(), "no disc is loaded");
}

// A payload whose counts promise more than the bytes hold is refused before anything is allocated.
TEST(Snapshot, CountsAreCheckedAgainstTheBytesLeft)
{
    Player player = player_with(menu_disc());
    step(player, {});
    auto bytes = player.save_state();
    // The sample count is the last field before the samples: make it promise one pair more.
    const std::size_t samples = player.audio_samples().size();
    ASSERT_GT(samples, 0u);
    const std::size_t count_at = bytes.size() - kSnapshotTrailerBytes - 2 * samples - 4;
    bytes[count_at] = static_cast<std::uint8_t>(samples + 2);
    bytes[count_at + 1] = static_cast<std::uint8_t>((samples + 2) >> 8);
    const auto restored = player.restore_state(with_crc(bytes));
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().to_string(), "the snapshot is damaged: invalid audio samples");
}

// A player whose samples are taken every host frame (as a frontend takes them) never saves more
// than max_snapshot_bytes(Q, 0) while Q pictures wait, however fast the pictures come and however
// long the packet being gathered grows; and the bound is no looser than one full packet.
TEST(Snapshot, EveryStateStaysWithinTheBoundForItsQueue)
{
    Player player = player_with(fast_pictures_disc(40, 20));
    std::size_t least_slack = kMaxPacketBytes;
    std::size_t most_queued = 0;
    std::size_t longest_packet = 0;
    bool overflowed = false;
    for (bool more = true; more;) {
        more = player.step_frame() == StopReason::Ok;
        player.take_audio_samples();
        const std::size_t size = player.save_state().size();
        const std::size_t bound = max_snapshot_bytes(player.queued_frames(), 0);
        ASSERT_LE(size, bound) << "host frame " << player.host_frames();
        least_slack = std::min(least_slack, bound - size);
        most_queued = std::max(most_queued, player.queued_frames());
        longest_packet = std::max(longest_packet, player.video().packet_size());
        overflowed = overflowed || player.video().overflowed();
    }
    // Pictures come faster than one per host frame, so they pile up; none is dropped.
    EXPECT_GT(most_queued, 4u);
    EXPECT_GT(longest_packet, kMaxPacketBytes - kConsideredPayloadBytes);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(player.failed_pictures(), 1u) << "only the overflowing packet fails";
    EXPECT_EQ(player.frames(), 40u) << "every picture is shown";
    EXPECT_LE(least_slack, kConsideredPayloadBytes);
}

// The bound counts every byte of the format: an empty state is the bound without its packet,
// pictures and samples, and each picture and sample adds its own bytes.
TEST(Snapshot, BoundIsMadeOfTheFormatsOwnFields)
{
    const std::size_t empty = encode_snapshot(PlayerState{}).size();
    EXPECT_EQ(max_snapshot_bytes(0, 0), empty + kMaxPacketBytes);
    PlayerState full;
    full.video.intake.packet.assign(kMaxPacketBytes, 1);
    full.video.queue.assign(4, SharedFrame(RgbFrame(kRgbFrameBytes, 2)));
    full.audio_samples.assign(1000, 3);
    EXPECT_EQ(encode_snapshot(full).size(), max_snapshot_bytes(4, 1000));
}

// A snapshot at the start of a zero-filled buffer is found by its own length; anything else after
// it is refused, and a buffer whose header cannot tell is left for the decoder to refuse.
TEST(Snapshot, PaddedSnapshotIsFoundByItsLength)
{
    Player player = player_with(menu_disc());
    step(player, {});
    const auto good = player.save_state();
    auto padded = good;
    padded.resize(good.size() + 1000, 0);
    const auto found = unpad_snapshot(padded);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::vector<std::uint8_t>(found->begin(), found->end()), good);
    EXPECT_TRUE(player.restore_state(*found));

    padded[good.size() + 500] = 1;
    ASSERT_FALSE(unpad_snapshot(padded));
    EXPECT_EQ(unpad_snapshot(padded).error().to_string(), "the snapshot is damaged: invalid padding");

    const std::vector<std::vector<std::uint8_t>> unclear = {{},
                                                            std::vector<std::uint8_t>(good.begin(), good.begin() + 30),
                                                            std::vector<std::uint8_t>(good.begin(), good.end() - 1),
                                                            std::vector<std::uint8_t>(5000, 0)};
    for (const auto& bytes : unclear) {
        const auto whole = unpad_snapshot(bytes);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->size(), bytes.size());
    }
}

} // namespace
} // namespace marvex
