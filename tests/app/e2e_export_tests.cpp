// --export-wav and --export-y4m on real runs: the exact samples, frame counts that standard tools
// read back, and no file left behind when the run cannot write.
#include "tests/app/headless_discs.hpp"
#include "tests/support/export_files.hpp"
#include "tests/support/run_process.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace marvex {
namespace {

using test::run_marvex;

const std::filesystem::path kSample = std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow";

// "key=value" lines of ffprobe's default writer without section wrappers, on one file. The tools are
// the host system's (Debian's), also for a Windows build under wine.
std::string probe(const std::vector<std::string>& args, const std::filesystem::path& file)
{
    std::vector<std::string> argv{"ffprobe", "-v", "error"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(test::host_path(file));
    const auto r = test::run_host_program(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(Export, WavHoldsThePlayersSamplesAndY4mOneFramePerHostFrame)
{
    std::vector<test::SectorSpec> disc;
    test::append(disc, test::flat_picture(10));
    disc.push_back(test::constant_sound(5));
    disc.push_back(test::constant_sound(-3));
    test::append(disc, test::flat_picture(20));
    disc.push_back(test::end_of_file_sector());
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, disc);
    const auto wav = dir / "run.wav";
    const auto y4m = dir / "run.y4m";
    const auto r =
        run_marvex({"--headless", "--export-wav", wav.string(), "--export-y4m", y4m.string(), path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("audio_samples=18816 "), std::string::npos) << r.out;

    // Filter 0 with shift 0 decodes every nibble to itself; resampling a constant keeps it.
    const auto samples = test::read_wav_values(wav);
    ASSERT_EQ(samples.size(), 18816u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], i < 9408 ? 5 : -3) << i;
    }
    // Host frames 0 (2 sectors), 1 (3), 2 (2: the end-of-file sector) ran: three pictures' worth.
    EXPECT_EQ(test::y4m_picture_count(y4m), 3u);
    EXPECT_TRUE(std::filesystem::exists(wav) && !std::filesystem::exists(dir / "run.wav.partial"));
}

TEST(Export, SampleDiscFilesAreReadByStandardTools)
{
    test::TempDir dir;
    const auto wav = dir / "slideshow.wav";
    const auto y4m = dir / "slideshow.y4m";
    const auto r = run_marvex({"--headless", "--frames", "1118", "--export-wav", wav.string(), "--export-y4m",
                               y4m.string(), (kSample / "slideshow.cue").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("audio_samples=3175200 "), std::string::npos);
    EXPECT_EQ(test::read_wav_values(wav).size(), 3175200u);

    EXPECT_EQ(probe({"-show_entries", "stream=codec_name,sample_rate,channels,duration_ts", "-of",
                     "default=noprint_wrappers=1"},
                    wav),
              "codec_name=pcm_s16le\nsample_rate=44100\nchannels=2\nduration_ts=1587600\n");
    // The run stopped at host frame 1082 (end of disc), so 1082 pictures at 30 per second.
    EXPECT_EQ(probe({"-count_frames", "-show_entries",
                     "stream=width,height,r_frame_rate,nb_read_frames,"
                     "sample_aspect_ratio",
                     "-of", "default=noprint_wrappers=1"},
                    y4m),
              "width=248\nheight=216\nsample_aspect_ratio=36:31\nr_frame_rate=30/1\nnb_read_frames=1082\n");

    const auto muxed =
        test::run_host_program({"ffmpeg", "-v", "warning", "-nostdin", "-i", test::host_path(y4m), "-i",
                                test::host_path(wav), "-c:v", "rawvideo", "-c:a", "pcm_s16le", "-f", "null", "-"});
    EXPECT_EQ(muxed.status, 0);
    // Plain PCM carries no channel mask; ffmpeg says it takes two channels as stereo, as it does for
    // the WAV files it writes itself. Nothing else may be reported.
    EXPECT_EQ(muxed.err, "Guessed Channel Layout for Input Stream #1.0 : stereo\n") << "ffmpeg warned while muxing";
}

// Debian's own Python reads the WAV with its standard `wave` module (which takes plain PCM only).
TEST(Export, SystemPythonWaveModuleReadsTheWav)
{
    test::TempDir dir;
    const auto wav = dir / "slideshow.wav";
    const auto r = run_marvex(
        {"--headless", "--frames", "90", "--export-wav", wav.string(), (kSample / "slideshow.cue").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto py = test::run_host_program({"/usr/bin/python3", "-c",
                                            "import sys, wave\n"
                                            "with wave.open(sys.argv[1]) as w:\n"
                                            "    frames = w.readframes(w.getnframes())\n"
                                            "    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                                            "w.getnframes(), w.getcomptype(), len(frames))\n",
                                            test::host_path(wav)});
    EXPECT_EQ(py.err, "");
    EXPECT_EQ(py.status, 0);
    const std::size_t values = test::read_wav_values(wav).size();
    EXPECT_EQ(py.out, fmt::format("2 2 44100 {} NONE {}\n", values / 2, values * 2));
}

// 1,118 host frames of the demo disc, which waits for buttons at its menus: the sound and the
// pictures end within a quarter of a second of each other.
TEST(Export, DemoDiscWavAndY4mHaveTheSameLength)
{
    test::TempDir dir;
    const auto wav = dir / "demo.wav";
    const auto y4m = dir / "demo.y4m";
    const auto r = run_marvex({"--headless", "--frames", "1118", "--export-wav", wav.string(), "--export-y4m",
                               y4m.string(), (std::filesystem::path(MARVEX_DEMO_DIR) / "demo.cue").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pictures = test::y4m_picture_count(y4m);
    ASSERT_EQ(pictures, 1118u);
    const double y4m_seconds = static_cast<double>(*pictures) / 30.0;
    const double wav_seconds = static_cast<double>(test::read_wav_values(wav).size()) / (2 * 44100.0);
    EXPECT_NEAR(wav_seconds, y4m_seconds, 0.25);
    // The DONE line counts only the player's own samples: fewer than the WAV holds.
    const std::string key = " audio_samples=";
    const auto at = r.out.find(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(std::stoull(r.out.substr(at + key.size())), test::read_wav_values(wav).size());
}

TEST(Export, UnwritableExportFailsWithoutLeavingAFile)
{
    test::TempDir dir;
    const auto target = dir / "missing" / "run.wav";
    const auto r = run_marvex({"--headless", "--export-wav", target.string(), (kSample / "slideshow.cue").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: cannot create WAV file " + target.string() + ": No such file or directory\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Export, FilesAreCompleteAlsoWhenTheRunFindsNoPicture)
{
    std::vector<test::SectorSpec> disc{test::constant_sound(2), test::end_of_file_sector()};
    test::TempDir dir;
    const auto path = test::write_raw_disc(dir, disc);
    const auto wav = dir / "run.wav";
    const auto r = run_marvex({"--headless", "--export-wav", wav.string(), path.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test::read_wav_values(wav), std::vector<std::int16_t>(9408, 2));
    EXPECT_EQ(std::filesystem::file_size(wav), 44u + 9408u * 2);
}

} // namespace
} // namespace marvex
