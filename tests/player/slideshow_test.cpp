// The sample slideshow disc (360 pictures over stereo 37,800 Hz sound, made by an independent
// encoder) played end to end as a headless run plays it: the periodic statistics lines, the final
// line, the sound sample count and the read position must match that run's recorded output.
#include "tests/player/player_fixture.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

// host_frame=N lines of a headless run, every 30 steps.
const std::vector<std::string> kCueLines = {
    "host_frame=0 frames=0 failed=0 video_sec=0 audio_sec=0 interactive=0 waiting=false fb_crc=34eb1b8b",
    "host_frame=30 frames=9 failed=0 video_sec=45 audio_sec=19 interactive=0 waiting=false fb_crc=a3ddf7d0",
    "host_frame=60 frames=19 failed=0 video_sec=92 audio_sec=37 interactive=0 waiting=false fb_crc=0232ac27",
    "host_frame=90 frames=29 failed=0 video_sec=138 audio_sec=56 interactive=0 waiting=false fb_crc=d9d3b443",
    "host_frame=120 frames=39 failed=0 video_sec=184 audio_sec=75 interactive=0 waiting=false fb_crc=2e216db7",
    "host_frame=150 frames=49 failed=0 video_sec=230 audio_sec=94 interactive=0 waiting=false fb_crc=d6f21dfa",
    "host_frame=180 frames=59 failed=0 video_sec=277 audio_sec=112 interactive=0 waiting=false fb_crc=85e6814c",
    "host_frame=210 frames=69 failed=0 video_sec=323 audio_sec=131 interactive=0 waiting=false fb_crc=83f4c299",
    "host_frame=240 frames=79 failed=0 video_sec=369 audio_sec=150 interactive=0 waiting=false fb_crc=871a3358",
    "host_frame=270 frames=89 failed=0 video_sec=415 audio_sec=169 interactive=0 waiting=false fb_crc=bf2479d5",
    "host_frame=300 frames=99 failed=0 video_sec=462 audio_sec=187 interactive=0 waiting=false fb_crc=cfc648a0",
    "host_frame=330 frames=109 failed=0 video_sec=508 audio_sec=206 interactive=0 waiting=false fb_crc=9c55a8cb",
    "host_frame=360 frames=119 failed=0 video_sec=554 audio_sec=225 interactive=0 waiting=false fb_crc=629292c8",
    "host_frame=390 frames=129 failed=0 video_sec=600 audio_sec=244 interactive=0 waiting=false fb_crc=a9a96ba9",
    "host_frame=420 frames=139 failed=0 video_sec=647 audio_sec=262 interactive=0 waiting=false fb_crc=910d63f1",
    "host_frame=450 frames=149 failed=0 video_sec=693 audio_sec=281 interactive=0 waiting=false fb_crc=352b0c5b",
    "host_frame=480 frames=159 failed=0 video_sec=735 audio_sec=300 interactive=0 waiting=false fb_crc=aa79e08f",
    "host_frame=510 frames=169 failed=0 video_sec=775 audio_sec=319 interactive=0 waiting=false fb_crc=aa79e08f",
    "host_frame=540 frames=179 failed=0 video_sec=820 audio_sec=337 interactive=0 waiting=false fb_crc=525eeb70",
    "host_frame=570 frames=189 failed=0 video_sec=864 audio_sec=356 interactive=0 waiting=false fb_crc=185c2d27",
    "host_frame=600 frames=199 failed=0 video_sec=904 audio_sec=375 interactive=0 waiting=false fb_crc=185c2d27",
    "host_frame=630 frames=209 failed=0 video_sec=950 audio_sec=394 interactive=0 waiting=false fb_crc=7e8a64fe",
    "host_frame=660 frames=219 failed=0 video_sec=997 audio_sec=412 interactive=0 waiting=false fb_crc=fbd44bbc",
    "host_frame=690 frames=229 failed=0 video_sec=1039 audio_sec=431 interactive=0 waiting=false fb_crc=07f92056",
    "host_frame=720 frames=239 failed=0 video_sec=1081 audio_sec=450 interactive=0 waiting=false fb_crc=281044f8",
    "host_frame=750 frames=249 failed=0 video_sec=1127 audio_sec=469 interactive=0 waiting=false fb_crc=c8d3477e",
    "host_frame=780 frames=259 failed=0 video_sec=1174 audio_sec=487 interactive=0 waiting=false fb_crc=0ec1fc46",
    "host_frame=810 frames=269 failed=0 video_sec=1220 audio_sec=506 interactive=0 waiting=false fb_crc=6f0386e8",
    "host_frame=840 frames=279 failed=0 video_sec=1266 audio_sec=525 interactive=0 waiting=false fb_crc=c668baed",
    "host_frame=870 frames=289 failed=0 video_sec=1312 audio_sec=544 interactive=0 waiting=false fb_crc=9cf1a88e",
    "host_frame=900 frames=299 failed=0 video_sec=1359 audio_sec=562 interactive=0 waiting=false fb_crc=d03c5c13",
    "host_frame=930 frames=309 failed=0 video_sec=1405 audio_sec=581 interactive=0 waiting=false fb_crc=380ac1ef",
    "host_frame=960 frames=319 failed=0 video_sec=1451 audio_sec=600 interactive=0 waiting=false fb_crc=0050a272",
    "host_frame=990 frames=329 failed=0 video_sec=1497 audio_sec=619 interactive=0 waiting=false fb_crc=48ba440d",
    "host_frame=1020 frames=339 failed=0 video_sec=1544 audio_sec=637 interactive=0 waiting=false fb_crc=c94a3a3d",
    "host_frame=1050 frames=349 failed=0 video_sec=1590 audio_sec=656 interactive=0 waiting=false fb_crc=aaff8984",
    "host_frame=1080 frames=359 failed=0 video_sec=1636 audio_sec=675 interactive=0 waiting=false fb_crc=45791baa",
};
// host_frame=N lines of a headless run, every 30 steps.
const std::vector<std::string> kBinLines = {
    "host_frame=0 frames=0 failed=0 video_sec=0 audio_sec=0 interactive=0 waiting=false fb_crc=34eb1b8b",
    "host_frame=30 frames=7 failed=0 video_sec=35 audio_sec=15 interactive=0 waiting=false fb_crc=7f46d027",
    "host_frame=60 frames=17 failed=0 video_sec=82 audio_sec=33 interactive=0 waiting=false fb_crc=1c228f01",
    "host_frame=90 frames=27 failed=0 video_sec=128 audio_sec=52 interactive=0 waiting=false fb_crc=5bee555e",
    "host_frame=120 frames=37 failed=0 video_sec=174 audio_sec=71 interactive=0 waiting=false fb_crc=a2bb7414",
    "host_frame=150 frames=47 failed=0 video_sec=220 audio_sec=90 interactive=0 waiting=false fb_crc=c351fdbb",
    "host_frame=180 frames=57 failed=0 video_sec=267 audio_sec=108 interactive=0 waiting=false fb_crc=d69ed16e",
    "host_frame=210 frames=67 failed=0 video_sec=313 audio_sec=127 interactive=0 waiting=false fb_crc=65e3c172",
    "host_frame=240 frames=77 failed=0 video_sec=359 audio_sec=146 interactive=0 waiting=false fb_crc=7266baba",
    "host_frame=270 frames=87 failed=0 video_sec=405 audio_sec=165 interactive=0 waiting=false fb_crc=3ba8289e",
    "host_frame=300 frames=97 failed=0 video_sec=452 audio_sec=183 interactive=0 waiting=false fb_crc=3e2a897e",
    "host_frame=330 frames=107 failed=0 video_sec=498 audio_sec=202 interactive=0 waiting=false fb_crc=75f31d27",
    "host_frame=360 frames=117 failed=0 video_sec=544 audio_sec=221 interactive=0 waiting=false fb_crc=914b124d",
    "host_frame=390 frames=127 failed=0 video_sec=590 audio_sec=240 interactive=0 waiting=false fb_crc=d7fa809c",
    "host_frame=420 frames=137 failed=0 video_sec=637 audio_sec=258 interactive=0 waiting=false fb_crc=3d02ee30",
    "host_frame=450 frames=147 failed=0 video_sec=683 audio_sec=277 interactive=0 waiting=false fb_crc=25051657",
    "host_frame=480 frames=157 failed=0 video_sec=727 audio_sec=296 interactive=0 waiting=false fb_crc=aa79e08f",
    "host_frame=510 frames=167 failed=0 video_sec=766 audio_sec=315 interactive=0 waiting=false fb_crc=aa79e08f",
    "host_frame=540 frames=177 failed=0 video_sec=810 audio_sec=333 interactive=0 waiting=false fb_crc=2f2707f4",
    "host_frame=570 frames=187 failed=0 video_sec=855 audio_sec=352 interactive=0 waiting=false fb_crc=185c2d27",
    "host_frame=600 frames=197 failed=0 video_sec=895 audio_sec=371 interactive=0 waiting=false fb_crc=185c2d27",
    "host_frame=630 frames=207 failed=0 video_sec=940 audio_sec=390 interactive=0 waiting=false fb_crc=35979296",
    "host_frame=660 frames=217 failed=0 video_sec=987 audio_sec=408 interactive=0 waiting=false fb_crc=e608a9f8",
    "host_frame=690 frames=227 failed=0 video_sec=1030 audio_sec=427 interactive=0 waiting=false fb_crc=07f92056",
    "host_frame=720 frames=237 failed=0 video_sec=1071 audio_sec=446 interactive=0 waiting=false fb_crc=f9fc2bf4",
    "host_frame=750 frames=247 failed=0 video_sec=1117 audio_sec=465 interactive=0 waiting=false fb_crc=0dde7e1e",
    "host_frame=780 frames=257 failed=0 video_sec=1164 audio_sec=483 interactive=0 waiting=false fb_crc=e4bb3db6",
    "host_frame=810 frames=267 failed=0 video_sec=1210 audio_sec=502 interactive=0 waiting=false fb_crc=6fd138b7",
    "host_frame=840 frames=277 failed=0 video_sec=1256 audio_sec=521 interactive=0 waiting=false fb_crc=e8cb4ffa",
    "host_frame=870 frames=287 failed=0 video_sec=1302 audio_sec=540 interactive=0 waiting=false fb_crc=d72dcd80",
    "host_frame=900 frames=297 failed=0 video_sec=1349 audio_sec=558 interactive=0 waiting=false fb_crc=cb2b7893",
    "host_frame=930 frames=307 failed=0 video_sec=1395 audio_sec=577 interactive=0 waiting=false fb_crc=9a70d3bd",
    "host_frame=960 frames=317 failed=0 video_sec=1441 audio_sec=596 interactive=0 waiting=false fb_crc=a9af5581",
    "host_frame=990 frames=327 failed=0 video_sec=1487 audio_sec=615 interactive=0 waiting=false fb_crc=9c6572ed",
    "host_frame=1020 frames=337 failed=0 video_sec=1534 audio_sec=633 interactive=0 waiting=false fb_crc=7a303c27",
    "host_frame=1050 frames=347 failed=0 video_sec=1580 audio_sec=652 interactive=0 waiting=false fb_crc=00ed39f8",
    "host_frame=1080 frames=357 failed=0 video_sec=1626 audio_sec=671 interactive=0 waiting=false fb_crc=336628ec",
};
// One playback case: the disc file to load and the two expectations that differ between the
// images. The final statistics line and the sample count are the same for both, so they stand in
// the test body instead.
struct SlideshowCase {
    const char* file;
    // Points at one of the tables above, which live as long as the program, so copying a case does
    // not copy its 37 strings. The test dereferences it unchecked, so it must not be null.
    const std::vector<std::string>* lines;
    // Expected read position inside the stream track once playback has ended. The raw image is
    // expected to leave it at 0.
    std::uint32_t track_index;
};

// Holds no state of its own: each case builds its own player in the test body, so nothing carries
// over from one image to the other.
class Slideshow : public ::testing::TestWithParam<SlideshowCase> {};

// Steps one player until it stops, gathering a statistics line every 30 steps and adding up the
// sound samples, then compares the totals and the final state. The frame buffer CRC in each line
// makes a wrong picture fail the test even when all the counters agree.
TEST_P(Slideshow, PlaysLikeTheRecordedRun)
{
    const SlideshowCase c = GetParam();
    Player player;
    // The data directory macro has to expand to a string literal, because it is joined to
    // "/slideshow/" at compile time; the std::string around it makes the + with a plain char
    // pointer valid. A failed load ends the case here, as the later comparisons would mean nothing
    // without a disc.
    ASSERT_TRUE(player.load_disc(std::string(MARVEX_TEST_DATA_DIR "/slideshow/") + c.file));
    std::vector<std::string> lines;
    std::size_t samples = 0;
    // Declared outside the loop because the check for the end of the disc needs the result of the
    // last step.
    StopReason last = StopReason::Ok;
    // The count is only an upper limit that keeps a player which never reports an end from looping
    // forever. The expected tables stop at 1080, so the end has to come at a step from 1081 to
    // 1110: sooner and the line for 1080 would be missing, later and a line for 1110 would be
    // added.
    for (std::uint32_t i = 0; i < 1118; ++i) {
        // An empty set means that no button is held, so the whole run plays without input.
        player.set_buttons(ButtonSet{});
        last = player.step_frame();
        // Taken after every step and before the stop check, so that sound left by the final step
        // is counted too. The sum counts single sample values, not stereo pairs.
        samples += player.take_audio_samples().size();
        // Any result other than Ok ends the run, not just the end of the disc; the check after the
        // loop tells them apart. Leaving before the line is recorded means the stopping step adds
        // none, even if its number is a multiple of 30.
        if (last != StopReason::Ok) {
            break;
        }
        if (i % 30 == 0) {
            // The number is the zero-based step index, so the line for 0 already shows the state
            // after one step. The statistics line has no step number of its own, hence the prefix.
            lines.push_back(fmt::format("host_frame={} {}", i, player.stats_line()));
        }
    }
    // If the loop runs into its limit, the last result is still Ok and this fails.
    EXPECT_EQ(last, StopReason::EndOfDisc);
    // Comparing whole vectors checks the number of lines as well as their text, so a run that ends
    // too early or too late fails here too.
    EXPECT_EQ(lines, *c.lines);
    // The last step records no line in the loop, so the closing state is checked on its own. Both
    // images must arrive at the same totals and the same last picture, although at step 1080 the
    // CUE run has shown 359 pictures and the raw run 357.
    EXPECT_EQ(player.stats_line(),
              "frames=360 failed=0 video_sec=1637 audio_sec=675 interactive=0 waiting=false fb_crc=21770de8");
    // This agrees with the sound sector count in the final line: 675 sectors at 4,704 values each
    // make 3,175,200.
    EXPECT_EQ(samples, 3175200u);
    EXPECT_EQ(player.track_index(), c.track_index);
    EXPECT_EQ(player.interactive(), 0u);
}

// Runs the test once for each image, each with its own table: the raw image runs two pictures
// behind the CUE sheet from step 30 on, so the two cannot share one.
INSTANTIATE_TEST_SUITE_P(SampleDisc, Slideshow,
                         ::testing::Values(SlideshowCase{"slideshow.cue", &kCueLines, 2721},
                                           SlideshowCase{"slideshow.bin", &kBinLines, 0}),
                         [](const auto& param_info) {
                             // The index follows the order of the values above, so the two must be
                             // changed together. A further case needs its own name here, because
                             // GoogleTest requires unique names within a suite; the file names
                             // themselves would not do, as a dot is not allowed in a test name.
                             return param_info.index == 0 ? std::string("cue") : std::string("bin");
                         });

} // namespace
} // namespace marvex
