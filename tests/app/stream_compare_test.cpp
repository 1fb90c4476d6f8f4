// The played-stream check that the sound tests rely on: it must see every kind of fault.
#include "tests/support/stream_compare.hpp"

#include "app/audio/audio_output.hpp"
#include "app/audio/audio_resampler.hpp"
#include "tests/support/test_sound.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace marvex {
namespace {

using Frames = std::vector<float>;

// Positions and counts are in stereo frames, two values each.
Frames frames_of(const Frames& all, std::size_t from, std::size_t count)
{
    return Frames(all.begin() + static_cast<std::ptrdiff_t>(from * 2),
                  all.begin() + static_cast<std::ptrdiff_t>((from + count) * 2));
}

void add(Frames& to, const Frames& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

TEST(StreamCompare, FindsEveryKindOfFault)
{
    // 44,100 frames, so 88,200 values; the pieces cut out below are chosen to add up to that.
    const std::vector<std::int16_t> pcm = test::wandering_sound(44100);
    const Frames sent = to_float_samples(pcm, 1.0);
    const Frames silence(2 * 700, 0.0f);
    struct Case {
        const char* name;
        std::function<Frames()> played;
        test::StreamComparison expected; // matched_frames and sent_position are checked apart
    };
    // Counters that a case leaves out are compared as well, so a fault must not show up as another
    // kind too. Leading silence is no gap, while two insertions of 700 frames give 1400. Jumping
    // from frame 20000 to 21470 skips 1470. Restarting at 17648 after frame 20000 repeats 2352.
    const Case cases[] = {
        {"identical after leading silence",
         [&] {
             Frames p = silence;
             add(p, sent);
             return p;
         },
         {}},
        {"silence inserted twice",
         [&] {
             Frames p = frames_of(sent, 0, 10000);
             add(p, silence);
             add(p, frames_of(sent, 10000, 20000));
             add(p, silence);
             add(p, frames_of(sent, 30000, 14100));
             return p;
         },
         {.gaps = 2, .gap_frames = 1400}},
        {"one host frame dropped",
         [&] {
             Frames p = frames_of(sent, 0, 20000);
             add(p, frames_of(sent, 21470, 44100 - 21470));
             return p;
         },
         {.skipped_frames = 1470}},
        {"one sector repeated",
         [&] {
             Frames p = frames_of(sent, 0, 20000);
             add(p, frames_of(sent, 20000 - 2352, 44100 - 20000 + 2352));
             return p;
         },
         {.repeated_frames = 2352}},
        {"foreign sound in the middle",
         [&] {
             Frames p = frames_of(sent, 0, 20000);
             Frames saw;
             // 640 frames of a sawtooth between about -0.31 and 0.31, which does not occur in the
             // sent sound.
             for (int i = 0; i < 640 * 2; ++i) {
                 saw.push_back(static_cast<float>((i * 97 % 20000) - 10000) / 32767.0f);
             }
             add(p, saw);
             add(p, frames_of(sent, 20000, 24100));
             return p;
         },
         {.unmatched_frames = 640}},
    };
    for (const Case& c : cases) {
        const test::StreamComparison r = test::compare_streams(c.played(), sent);
        EXPECT_EQ(r.gaps, c.expected.gaps) << c.name;
        EXPECT_EQ(r.gap_frames, c.expected.gap_frames) << c.name;
        EXPECT_EQ(r.skipped_frames, c.expected.skipped_frames) << c.name;
        EXPECT_EQ(r.repeated_frames, c.expected.repeated_frames) << c.name;
        EXPECT_EQ(r.unmatched_frames, c.expected.unmatched_frames) << c.name;
        // Whatever happened on the way, each stream ends with the last sent frame, so the
        // comparison must have found its way back after the fault.
        EXPECT_NEAR(r.sent_position, 44100.0, 2.0) << c.name;
    }
}

TEST(StreamCompare, FollowsResampledSoundAndItsOwnSilence)
{
    std::vector<std::int16_t> pcm = test::wandering_sound(44100);
    // These are value indexes: 2000 values are 1000 frames, from frame 20000 to 21000.
    std::fill(pcm.begin() + 40000, pcm.begin() + 42000, std::int16_t{0}); // silence in the sound itself
    const Frames sent = to_float_samples(pcm, 1.0);
    for (const double ratio : {0.995, 1.0, 1.005}) {
        // One resampler per ratio takes all 30 blocks in order, so the joins between blocks are
        // tested too; a fresh one for each block would not show faults there.
        AudioResampler r(1.0);
        Frames played;
        for (std::size_t at = 0; at < pcm.size(); at += 2940) {
            add(played, r.process(std::span(pcm).subspan(at, std::min<std::size_t>(2940, pcm.size() - at)), ratio));
        }
        const test::StreamComparison c = test::compare_streams(played, sent);
        EXPECT_EQ(c.gaps, 0u) << ratio;
        EXPECT_EQ(c.skipped_frames + c.repeated_frames + c.unmatched_frames, 0u) << ratio;
        // Without its 1000 silent frames the sound has 43,100 left to match; the bound leaves room
        // for the ratio, which changes the played length by about 0.5 %.
        EXPECT_GT(c.matched_frames, 41500u) << ratio; // the sound's own silence is not counted
        // The position counts frames of the sent sound, so it is the same for each ratio although
        // the played lengths differ.
        EXPECT_NEAR(c.sent_position, 44098.0, 3.0) << ratio;
    }
}

} // namespace
} // namespace marvex
