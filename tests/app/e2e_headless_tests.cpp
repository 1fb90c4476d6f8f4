// The built program's headless runs on small mastered discs: exact output lines, statuses,
// messages, PPM dumps and the PNG screenshot.
#include "app/files/presentation.hpp"
#include "core/video/ppm.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/run_process.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace marvex {
namespace {

using test::run_marvex;

// Builds the part that the host_frame and DONE lines have in common, so a change to the field
// order or spelling is made once here. The checksum is padded to eight hex digits. video counts
// one for each picture, not each sector: three pictures of two sectors give video_sec=3.
std::string stats(std::uint64_t frames, std::uint64_t failed, std::uint64_t video, std::uint64_t audio,
                  std::uint64_t interactive, bool waiting, std::uint32_t crc)
{
    return fmt::format("frames={} failed={} video_sec={} audio_sec={} interactive={} waiting={} fb_crc={:08x}", frames,
                       failed, video, audio, interactive, waiting, crc);
}

// Dumps are compared with these bytes one for one, header included.
std::vector<std::uint8_t> ppm_of(const FrameBuffer& fb)
{
    return ppm_bytes(fb);
}

// Pictures at lumas 10, 20, 30 with two sound sectors between them, then the end-of-file sector:
// LBAs 0-1 picture, 2 sound, 3-4 picture, 5 sound, 6-7 picture, 8 end of file, 9 blank.
std::vector<test::SectorSpec> pictures_and_sound()
{
    std::vector<test::SectorSpec> disc;
    test::append(disc, test::flat_picture(10));
    disc.push_back(test::constant_sound(5));
    test::append(disc, test::flat_picture(20));
    disc.push_back(test::constant_sound(-3));
    test::append(disc, test::flat_picture(30));
    disc.push_back(test::end_of_file_sector());
    // The last step reads three sectors, LBAs 7-9, and this blank gives its third read a place on
    // the disc.
    disc.push_back(test::blank_sector());
    return disc;
}

TEST(Headless, PlaysPicturesAndSoundToTheEndOfTheDisc)
{
    const auto disc = pictures_and_sound();
    // The LBA plan and the expected steps rest on this size: 3 pictures of 2 sectors, 2 sound
    // sectors, the end sector and a blank.
    ASSERT_EQ(disc.size(), 10u) << "each flat picture must take two sectors";
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, disc);
    const auto out = dir / "dumps";
    const auto r = run_marvex({"--headless", "--dump-every", "1", "--dump-dir", out.string(), path.string()});
    EXPECT_EQ(r.status, 0) << r.err;

    const std::uint32_t crc1 = test::frame_crc(test::flat_frame(10));
    const std::uint32_t crc3 = test::frame_crc(test::flat_frame(30));
    // Step 0 reads LBAs 0-1, step 1 reads 2-4, step 2 reads 5-6, step 3 reads 7-9 and meets the end.
    const std::vector<std::string> expected = {
        "wrote " + (out / "frame_00000.ppm").string(),
        "host_frame=0 " + stats(1, 0, 1, 0, 0, false, crc1),
        "wrote " + (out / "frame_00001.ppm").string(),
        "wrote " + (out / "frame_00002.ppm").string(),
        "DONE " + stats(3, 0, 3, 2, 0, false, crc3) + " audio_samples=18816 track_idx=0 interactive=0",
    };
    EXPECT_EQ(test::lines_of(r.out), expected);
    EXPECT_EQ(r.out.back(), '\n');
    // The number is how many steps ran: steps 0 to 3 make 4.
    EXPECT_NE(r.err.find("stop=EndOfDisc at host_frame 4"), std::string::npos) << r.err;

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(test::read_file(out / fmt::format("frame_{:05}.ppm", i)), ppm_of(test::flat_frame(10 * (i + 1))))
            << i;
    }
}

TEST(Headless, ZeroFramesStillSummarisesAndWritesTheScreenshot)
{
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, pictures_and_sound());
    const auto shot = dir / "shot.png";
    const auto r =
        run_marvex({"--frames", "0", "--screenshot", shot.string(), "--screenshot-frames", "0", path.string()});
    // No picture was decoded, which makes the status 1, although the screenshot and the summary
    // are still written.
    EXPECT_EQ(r.status, 1);
    // With no step run, the checksum is that of the frame buffer before any picture. The disc
    // without a picture, further down, ends with the same value.
    const std::vector<std::string> expected = {
        "wrote " + shot.string(),
        "DONE " + stats(0, 0, 0, 0, 0, false, 0x34eb1b8b) + " audio_samples=0 track_idx=0 interactive=0",
    };
    EXPECT_EQ(test::lines_of(r.out), expected);
    // The one warning says which of the two frame counts the run took.
    const std::string warning = "--frames 0 is not used with --screenshot";
    ASSERT_NE(r.err.find(warning), std::string::npos) << r.err;
    // Cuts off the first line, the warning, and compares all the rest, so a second warning or any
    // other message would fail here.
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Error: no video frames decoded (failed=0)\n");
    const auto png = test::read_png(shot);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 288u);
    EXPECT_EQ(png->height, 216u);
    // The OR of red, green and blue is 0 only when all three are 0, so each pixel must be black,
    // and opaque as well.
    for (std::size_t i = 0; i < png->rgba.size(); i += 4) {
        ASSERT_EQ(png->rgba[i] | png->rgba[i + 1] | png->rgba[i + 2], 0) << i;
        ASSERT_EQ(png->rgba[i + 3], 255) << i;
    }
}

// A picture, then a jump back to LBA 0 forever: the disc loops until a button is pressed.
std::vector<test::SectorSpec> looping_disc(int loop_luma, int after_luma)
{
    std::vector<test::SectorSpec> disc;
    // The flag must match the one passed to flat_frame where the screenshot test builds its
    // expected picture.
    test::append(disc, test::flat_picture(loop_luma, true));      // LBAs 0-1
    disc.push_back(test::blank_sector());                         // 2
    // Playback returns to LBA 0 from here, so the picture at 4-5 and the end sector are reached
    // only after a press.
    disc.push_back(test::command_sector(0x40, test::msf_for(0))); // 3: jump to 0
    test::append(disc, test::flat_picture(after_luma));           // 4-5
    disc.push_back(test::end_of_file_sector());                   // 6
    return disc;
}

TEST(Headless, ScreenshotAloneRunsThirtyFramesAndStretchesThePicture)
{
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, looping_disc(4, 60));
    const auto shot = dir / "shot.jpg"; // the extension does not matter: always PNG
    const auto r = run_marvex({"--screenshot", shot.string(), "--frames", "5", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = test::lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out; // host_frame=0, wrote, DONE: 30 frames, not 5
    EXPECT_EQ(lines[0].rfind("host_frame=0 ", 0), 0u);
    EXPECT_EQ(lines[1], "wrote " + shot.string());
    EXPECT_EQ(lines[2].rfind("DONE ", 0), 0u);
    EXPECT_NE(r.err.find("--frames 5 is not used with --screenshot: the run is --screenshot-frames long (30 host "
                         "frames)"),
              std::string::npos)
        << r.err;
    // The same run without --frames must not warn: the message depends on the option being given,
    // not on the screenshot.
    const auto without_frames = run_marvex({"--screenshot", shot.string(), path.string()});
    EXPECT_EQ(without_frames.err.find("is not used with --screenshot"), std::string::npos) << without_frames.err;

    const auto png = test::read_png(shot);
    ASSERT_TRUE(png.has_value());
    ASSERT_EQ(png->width, 288u);
    ASSERT_EQ(png->height, 216u);
    const FrameBuffer fb = test::flat_frame(4, true);
    PresentationImage expected;
    // The expected image comes from the program's own stretch function, so the loop checks that
    // the PNG carries that result unchanged.
    stretch_to_presentation(fb, expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Packs the PNG's separate bytes as red, green, blue from the high end down, the layout of
        // a PresentationImage entry.
        const std::uint32_t got = static_cast<std::uint32_t>(png->rgba[4 * i]) << 16 |
                                  static_cast<std::uint32_t>(png->rgba[4 * i + 1]) << 8 | png->rgba[4 * i + 2];
        ASSERT_EQ(got, expected[i]) << i;
        ASSERT_EQ(png->rgba[4 * i + 3], 255);
    }
    // The stretch repeats 40 of the 248 columns: output column 8 shows source column 6.
    EXPECT_EQ(expected[8], fb.pixels[6]);
}

TEST(Headless, ScheduledPressLeavesTheLoop)
{
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, looping_disc(4, 60));
    // The control run: reaching the frame limit counts as success and logs no stop reason, so the
    // stop found below is due to the press.
    const auto still = run_marvex({"--headless", "--frames", "40", path.string()});
    EXPECT_EQ(still.status, 0);
    EXPECT_EQ(still.err.find("stop="), std::string::npos) << "without a press the disc loops";

    const auto pressed = run_marvex({"--headless", "--frames", "40", "--press-at", "10:b", path.string()});
    EXPECT_EQ(pressed.status, 0) << pressed.err;
    const auto lines = test::lines_of(pressed.out);
    ASSERT_FALSE(lines.empty());
    // The last line is the summary, and its checksum is that of the final picture. Luma 60 appears
    // only past the jump, so a match proves that the loop was left.
    EXPECT_NE(lines.back().find("fb_crc=" + fmt::format("{:08x}", test::frame_crc(test::flat_frame(60)))),
              std::string::npos)
        << lines.back();
    EXPECT_NE(pressed.err.find("stop=EndOfDisc"), std::string::npos) << pressed.err;
}

// A choice: start leads to a picture at luma 20, a to one at luma 40; nothing pressed times out
// to start's destination after 300 waiting steps.
std::vector<test::SectorSpec> choice_disc()
{
    std::vector<test::SectorSpec> disc;
    test::append(disc, test::flat_picture(5)); // 0-1
    disc.push_back(test::blank_sector());      // 2
    // The braces set all seven destinations to zero; without them the five slots not filled in
    // below would hold indeterminate values.
    std::array<test::Msf, 7> dest{};
    dest[0] = test::msf_for(5);                       // start
    dest[5] = test::msf_for(10);                      // a
    disc.push_back(test::command_sector(0x50, dest)); // 3
    disc.push_back(test::blank_sector());             // 4
    test::append(disc, test::flat_picture(20));       // 5-6
    // Ends the start branch here, so it cannot run on into the other picture at LBA 10. The two
    // branches differ in luma, which lets the checksum tell which one was taken.
    disc.push_back(test::end_of_file_sector());       // 7
    disc.push_back(test::blank_sector());             // 8
    disc.push_back(test::blank_sector());             // 9
    test::append(disc, test::flat_picture(40));       // 10-11
    disc.push_back(test::end_of_file_sector());       // 12
    return disc;
}

TEST(Headless, ScheduledPressAnswersTheChoice)
{
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, choice_disc());
    const auto r = run_marvex({"--headless", "--frames", "60", "--press-at", "31:a", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = test::lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // This line was printed while the choice was still open, so the press at 31 came after the
    // wait had begun.
    EXPECT_NE(lines[1].find("interactive=1 waiting=true"), std::string::npos) << lines[1];
    // Two pictures were decoded, the opening one and the one at luma 40. waiting is false again
    // because the press settled the choice.
    EXPECT_EQ(lines[2], "DONE " + stats(2, 0, 2, 0, 1, false, test::frame_crc(test::flat_frame(40))) +
                            " audio_samples=0 track_idx=0 interactive=1");
}

TEST(Headless, UnansweredChoiceTimesOutToStart)
{
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, choice_disc());
    // 400 frames leave room for the 300 waiting steps, the sectors before them and the picture
    // after them.
    const auto r = run_marvex({"--headless", "--frames", "400", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The 5 is the LBA that the disc gives as start's destination.
    EXPECT_NE(r.err.find("F2 choice timeout after 300 frames \u2192 5"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("fb_crc=" + fmt::format("{:08x}", test::frame_crc(test::flat_frame(20)))), std::string::npos);
}

TEST(Headless, StopOnTheFirstFrameIsDumpedButNotReported)
{
    // The picture's end sector also carries the end-of-file bit: the disc ends on host frame 0.
    std::vector<test::SectorSpec> disc = test::flat_picture(10);
    // OR keeps the submode bits already set, so the sector still completes its picture while it
    // ends the disc.
    disc.back().subheader.submode |= 0x80;
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, disc);
    const auto r = run_marvex({"--headless", "--dump-every", "1", "--dump-dir", (dir / "d").string(), path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {
        "wrote " + (dir / "d" / "frame_00000.ppm").string(),
        "DONE " + stats(1, 0, 1, 0, 0, false, test::frame_crc(test::flat_frame(10))) +
            " audio_samples=0 track_idx=0 interactive=0",
    };
    EXPECT_EQ(test::lines_of(r.out), expected);
    // The count of steps run, 1, although the disc ended during step 0.
    EXPECT_NE(r.err.find("stop=EndOfDisc at host_frame 1"), std::string::npos) << r.err;
}

TEST(Headless, DumpIntoAFolderThatCannotBeMadeNamesTheFile)
{
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, pictures_and_sound());
    // A plain file stands where the dump path needs a folder, so the folder below it cannot be
    // created.
    test::write_file(dir / "plain", std::string_view("a file, not a folder"));
    const auto target = dir / "plain" / "dumps";
    const auto r = run_marvex({"--headless", "--dump-every", "1", "--dump-dir", target.string(), path.string()});
    EXPECT_EQ(r.status, 1);
    // Not even the summary is printed: a failed dump ends the run at once, unlike a run that
    // decodes no picture.
    EXPECT_EQ(r.out, "");
#if defined(_WIN32)
    const std::string cause = std::strerror(ENOENT); // Windows takes a file on the path for a missing folder
#else
    // Taking the text from strerror keeps the expectation in step with the C library's own
    // wording.
    const std::string cause = std::strerror(ENOTDIR);
#endif
    // The message names the first dump file, not the folder that could not be made.
    EXPECT_EQ(r.err, "Error: cannot create " + (target / "frame_00000.ppm").string() + ": " + cause + "\n");
}

TEST(Headless, DiscWithoutAPictureFailsAfterTheSummary)
{
    std::vector<test::SectorSpec> disc;
    std::vector<std::uint8_t> broken(100, 0x00); // not a picture packet: counted as failed
    disc.push_back(test::picture_data_sector(broken));
    // The end sector closes the packet, and that is when decoding is tried: the two sectors count
    // as one failed picture and as video_sec=1.
    disc.push_back(test::picture_end_sector(std::vector<std::uint8_t>(40, 0)));
    disc.push_back(test::constant_sound(1));
    disc.push_back(test::end_of_file_sector());
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, disc);
    const auto r = run_marvex({"--headless", path.string()});
    EXPECT_EQ(r.status, 1);
    const auto lines = test::lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // The sound sector is still played, giving 9408 values, and the failed picture leaves the
    // frame buffer's checksum at its starting value.
    EXPECT_EQ(lines[1],
              "DONE " + stats(0, 1, 1, 1, 0, false, 0x34eb1b8b) + " audio_samples=9408 track_idx=0 interactive=0");
    EXPECT_NE(r.err.find("Error: no video frames decoded (failed=1)\n"), std::string::npos) << r.err;
}

} // namespace
} // namespace marvex

namespace marvex {
namespace {

TEST(Logging, FilterVariableReplacesTheDefaultAndStyleChoosesColours)
{
    test::TempDir dir;
    // One run of this disc left unanswered logs two messages that filters can tell apart: the
    // time-out, which is information from the player, and the stop reason, which comes from
    // another target at a higher level.
    const auto path = test::write_raw_disc(dir, choice_disc());
    const std::vector<std::string> args{"--headless", "--frames", "400", path.string()};
    const std::string timeout = "F2 choice timeout after 300 frames";
    const std::string stop = "stop=EndOfDisc";

    const auto plain = run_marvex(args, {{"MARVEX_LOG_STYLE", "never"}});
    EXPECT_NE(plain.err.find(timeout), std::string::npos);
    EXPECT_NE(plain.err.find(stop), std::string::npos);
    EXPECT_NE(plain.err.find(" marvex_core::player] "), std::string::npos) << plain.err;
    // 0x1b is the escape character that starts a terminal colour sequence, so its absence means
    // plain text.
    EXPECT_EQ(plain.err.find('\x1b'), std::string::npos);

    const auto off = run_marvex(args, {{"SPDLOG_LEVEL", "off"}});
    EXPECT_EQ(off.err, "");
    // The progress and summary lines do not pass through the logger, so turning it off must leave
    // standard output the same.
    EXPECT_EQ(off.out, plain.out);

    const auto player_only = run_marvex(args, {{"SPDLOG_LEVEL", "marvex_core::player=info"}});
    EXPECT_NE(player_only.err.find(timeout), std::string::npos);
    // The stop reason is logged under a target other than the player's, so naming just the player
    // drops it.
    EXPECT_EQ(player_only.err.find(stop), std::string::npos) << "targets not named are off";

    const auto warnings = run_marvex(args, {{"SPDLOG_LEVEL", "warn"}});
    EXPECT_EQ(warnings.err.find(timeout), std::string::npos) << "the time-out message is information";
    // It survives the warn filter, so it is logged as a warning or higher.
    EXPECT_NE(warnings.err.find(stop), std::string::npos);

    // Both variables are set to show which one wins: the explicit style overrides NO_COLOR. The
    // run after it sets NO_COLOR alone and must give no colour.
    const auto coloured = run_marvex(args, {{"MARVEX_LOG_STYLE", "always"}, {"NO_COLOR", "1"}});
    EXPECT_NE(coloured.err.find('\x1b'), std::string::npos);
    const auto no_color = run_marvex(args, {{"NO_COLOR", "1"}});
    EXPECT_EQ(no_color.err.find('\x1b'), std::string::npos);
}

} // namespace
} // namespace marvex
