// Headless runs saved with --save-state and resumed with --load-state: a resumed run goes on exactly
// as the uninterrupted one (progress lines, summary, dumps, sound), and refused snapshots end the run
// before any host frame with a report that names the file.
#include "core/common/crc32.hpp"
#include "core/common/path_names.hpp"
#include "core/common/version.hpp"
#include "tests/app/headless_discs.hpp"
#include "tests/support/export_files.hpp"
#include "tests/support/run_process.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace marvex {
namespace {

using test::run_marvex;

std::filesystem::path sample_disc()
{
    return std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow/slideshow.cue";
}

// A fixed seed gives the same bytes on each call, because the standard defines the output of
// mt19937. Noise makes lost, repeated or shifted samples visible in the WAV comparison, which a
// constant sound could hide.
test::SectorSpec stereo_noise_sound(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> payload(2324);
    for (auto& b : payload) {
        b = static_cast<std::uint8_t>(random());
    }
    return test::sound_sector(payload, 0x01);
}

// A picture, stereo and mono sound, a time-out to LBA 60 and a choice: start leads to a picture at
// 10 and a loop back to it from 29 (left by a press), a to a picture and stereo sound at 40; each
// part ends its file.
std::vector<test::SectorSpec> menu_disc()
{
    auto disc = std::vector<test::SectorSpec>(65, test::blank_sector());
    // Copies without a bounds check: `at` plus the number of sectors must stay within the 65 of
    // the disc.
    const auto put = [&](std::size_t at, const std::vector<test::SectorSpec>& sectors) {
        std::copy(sectors.begin(), sectors.end(), disc.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, test::flat_picture(10));
    disc[2] = stereo_noise_sound(1);
    disc[3] = test::constant_sound(5);
    disc[4] = test::command_sector(0x80, test::msf_for(60));
    std::array<test::Msf, kDestinationCount> choice{};
    // Each destination first leads to LBA 10, then entry 5 alone is redirected to 40, so the order
    // of these two steps matters.
    choice.fill(test::msf_for(10));
    choice[5] = test::msf_for(40); // a
    disc[5] = test::command_sector(0x44, choice);
    put(10, test::flat_picture(30, true));
    disc[12] = test::constant_sound(2);
    disc[29] = test::command_sector(0x40, test::msf_for(10));
    put(30, test::flat_picture(50));
    disc[32] = test::end_of_file_sector();
    put(40, test::flat_picture(70));
    disc[42] = stereo_noise_sound(2);
    disc[43] = test::end_of_file_sector();
    put(60, test::flat_picture(90, true));
    disc[62] = test::constant_sound(-4);
    disc[63] = test::end_of_file_sector();
    return disc;
}

// What one run left behind, in a form that can be compared between runs. A run that made no dumps
// or no WAV has empty vectors here.
struct RunOutput {
    test::ProcessResult process;
    std::vector<std::string> lines;               // standard output without the "wrote" lines
    std::vector<std::vector<std::uint8_t>> dumps; // frame_00000.ppm, frame_00001.ppm ...
    std::vector<std::int16_t> wav;
};

// One headless run into its own folder (dumps every `dump_every` pictures, a WAV).
RunOutput run(const test::TempDir& dir, const std::string& name, const std::filesystem::path& disc,
              std::uint32_t frames, std::uint32_t dump_every, std::vector<std::string> extra)
{
    // The name serves as both the dump folder and the stem of the WAV, so each run in one TempDir
    // needs its own. With a name used twice, dumps of the earlier run could be collected as if
    // they came from the later one.
    const auto out = dir / name;
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     std::to_string(frames),
                                     "--dump-every",
                                     std::to_string(dump_every),
                                     "--dump-dir",
                                     out.string(),
                                     "--export-wav",
                                     (dir / (name + ".wav")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(disc.string());
    RunOutput r{run_marvex(args), {}, {}, {}};
    for (const std::string& line : test::lines_of(r.process.out)) {
        // rfind with position 0 tests only the start of the line. These lines name the run's own
        // folder and so would differ between runs that behave alike.
        if (line.rfind("wrote ", 0) != 0) {
            r.lines.push_back(line);
        }
    }
    // Collects dumps from number 0 up to the first one missing. A resumed run numbers its dumps
    // from 0 again, so its list can be compared with the tail of the full run's list.
    for (std::size_t i = 0;; ++i) {
        const auto path = out / fmt::format("frame_{:05}.ppm", i);
        if (!std::filesystem::exists(path)) {
            break;
        }
        r.dumps.push_back(test::read_file(path));
    }
    if (std::filesystem::exists(dir / (name + ".wav"))) {
        r.wav = test::read_wav_values(dir / (name + ".wav"));
    }
    return r;
}

// Keeps the order and values of the samples that are not silent. Two sounds then compare equal
// even if the stretches of silence in them differ in length.
std::vector<std::int16_t> without_zeros(std::span<const std::int16_t> values)
{
    std::vector<std::int16_t> kept;
    std::copy_if(values.begin(), values.end(), std::back_inserter(kept), [](std::int16_t v) { return v != 0; });
    return kept;
}

// The host frame whose step met the end of the disc, from "stop=EndOfDisc at host_frame N".
std::optional<std::uint32_t> end_frame(const std::string& err)
{
    const std::string marker = "stop=EndOfDisc at host_frame ";
    const auto at = err.find(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // The report gives the number of host frames that ran, and frames count from 0, so the last
    // one is one less: "at host_frame 1082" gives 1081. stoul stops at the first character that is
    // not a digit.
    return static_cast<std::uint32_t>(std::stoul(err.substr(at + marker.size())) - 1);
}

// Stands in save_after for the host frame just before the one that meets the end of the disc. The
// test replaces it once run A has shown where that is; passed on as it is, n + 1 in check_contract
// would wrap to 0.
constexpr std::uint32_t kLastBeforeEnd = 0xFFFFFFFF;

// One row of the contract table: a disc, its button presses, the length of the run and the host
// frames to save after. Each entry of save_after costs three more runs, while run A is shared by
// the whole row.
struct ContractCase {
    const char* name;
    bool sample;
    std::vector<std::string> presses; // --press-at values
    std::uint32_t frames;
    std::uint32_t dump_every;
    std::vector<std::uint32_t> save_after;
    // The empty default is found in whatever text is searched, so a row without it makes no
    // demand.
    const char* a_says = "";      // a text run A's standard error must hold: the case does what it is for
    // Zero turns this check off.
    std::uint32_t ends_after = 0; // host frame before which run A must not reach the end of the disc
};

// Checks one save frame n against the finished run A. A shorter run to n measures how many lines,
// dumps and samples A had made by then; B must equal A as a whole, and the resumed run must equal
// what is left of A after those counts.
void check_contract(const ContractCase& c, std::size_t index, std::uint32_t n, const test::TempDir& dir,
                    const std::filesystem::path& disc, const RunOutput& a)
{
    std::vector<std::string> presses;
    for (const std::string& p : c.presses) {
        presses.insert(presses.end(), {"--press-at", p});
    }
    const auto state = dir / fmt::format("case{}_n{}.state", index, n);
    // Takes its list by value and adds the presses to it, so all three runs get the same presses
    // as A. The resumed run is also given those that lie before its snapshot, such as 8:start when
    // it was saved after host frame 20.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), presses.begin(), presses.end());
        return more;
    };
    // Host frames count from 0, so a run that includes frame n has n + 1 of them: saving after 20
    // matches a run of 21.
    const RunOutput a_to_n = run(dir, fmt::format("case{}_a_to_{}", index, n), disc, n + 1, c.dump_every, with({}));
    const RunOutput b = run(dir, fmt::format("case{}_b{}", index, n), disc, c.frames, c.dump_every,
                            with({"--save-state", fmt::format("{}:{}", n, state.string())}));
    // The limit is the same as for A, because --frames counts from the start of the disc and not
    // from the snapshot.
    const RunOutput resumed = run(dir, fmt::format("case{}_c{}", index, n), disc, c.frames, c.dump_every,
                                  with({"--load-state", state.string()}));

    EXPECT_EQ(b.process.status, a.process.status) << b.process.err;
    EXPECT_EQ(b.lines, a.lines); // the "wrote" lines differ only in their folders: the dumps are compared
    EXPECT_EQ(b.process.err.find("Error"), std::string::npos) << b.process.err;
    EXPECT_EQ(b.wav, a.wav);
    EXPECT_EQ(b.dumps, a.dumps);
    EXPECT_EQ(resumed.process.status, a.process.status) << resumed.process.err;

    // Standard output after host frame N: A's lines but those of the run to N and its summary.
    ASSERT_FALSE(a_to_n.lines.empty());
    // The last line is the summary, which A prints only at its own end. If the run to n printed
    // five lines, four are shared, and the resumed run must print A's lines from index 4 on.
    const std::size_t before = a_to_n.lines.size() - 1;
    // Guards the iterator arithmetic below, which would leave the vector if the shorter run had
    // printed more than A. The size checks on dumps and samples do the same for theirs.
    ASSERT_LE(before, a.lines.size());
    EXPECT_EQ(resumed.lines,
              std::vector<std::string>(a.lines.begin() + static_cast<std::ptrdiff_t>(before), a.lines.end()));
    ASSERT_LE(a_to_n.dumps.size(), a.dumps.size());
    EXPECT_EQ(resumed.dumps, std::vector<std::vector<std::uint8_t>>(
                                 a.dumps.begin() + static_cast<std::ptrdiff_t>(a_to_n.dumps.size()), a.dumps.end()));
    // The WAV of the run to N is the start of A's; what follows it holds the resumed run's samples.
    ASSERT_LE(a_to_n.wav.size(), a.wav.size());
    ASSERT_TRUE(std::equal(a_to_n.wav.begin(), a_to_n.wav.end(), a.wav.begin()));
    // Only the samples that are not zero are compared, so the resumed WAV may hold a different
    // amount of silence than the rest of A's.
    EXPECT_EQ(without_zeros(resumed.wav), without_zeros(std::span(a.wav).subspan(a_to_n.wav.size())));
}

// Runs A (uninterrupted to M), B (the same, saving after host frame N) and C (resumed from B's
// snapshot to M) for a table of discs and save frames, with and without presses after N.
TEST(Snapshots, ResumedRunGoesOnExactlyAsTheUninterruptedOne)
{
    // Save frames sit next to the events that matter. Saves after 7, 39 and 9 come one host frame
    // before the presses at 8, 40 and 10, so the press falls in the first resumed frame; 2 and 3
    // lie well before them, and 20 lies between the two presses. In the time-out row 150 falls
    // within the wait of 300 frames, and 301 and 302 near its end.
    const std::vector<ContractCase> cases = {
        {"sample disc", true, {}, 160, 3, {0, 1, 101}},
        {"sample disc to its end", true, {}, 1118, 40, {kLastBeforeEnd}},
        {"menu, time-out",
         false,
         {},
         330,
         1,
         {0, 1, 2, 150, 301, 302, kLastBeforeEnd},
         "F2 choice timeout after 300 frames",
         302},
        {"menu, start, loop left", false, {"8:start", "40:b"}, 80, 1, {2, 7, 20, 39, kLastBeforeEnd}, "", 40},
        {"menu, a", false, {"10:a"}, 40, 1, {3, 9}, "", 10},
    };
    test::TempDir dir;
    const auto menu = test::write_raw_disc(dir, menu_disc());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const ContractCase& c = cases[index];
        const auto disc = c.sample ? sample_disc() : menu;
        std::vector<std::string> presses;
        for (const std::string& p : c.presses) {
            presses.insert(presses.end(), {"--press-at", p});
        }
        // Run once per row and compared with each save frame, so a failure here ends the test
        // before the dependent runs start.
        const RunOutput a = run(dir, fmt::format("case{}_a", index), disc, c.frames, c.dump_every, presses);
        ASSERT_EQ(a.process.status, 0) << a.process.err;
        EXPECT_NE(a.process.err.find(c.a_says), std::string::npos) << c.name << ": " << a.process.err;
        // If A reports no end of disc there is nothing to compare and the check passes. Otherwise
        // the end must come later than the event the row is about, or the row would not test it.
        if (const auto end = end_frame(a.process.err); end && c.ends_after != 0) {
            EXPECT_GT(*end, c.ends_after) << c.name;
        }
        for (std::uint32_t n : c.save_after) {
            if (n == kLastBeforeEnd) {
                const auto end = end_frame(a.process.err);
                ASSERT_TRUE(end) << c.name << " must reach the end of its disc: " << a.process.err;
                // With an end reported at 1082, end_frame gives 1081 and the save goes after 1080.
                // The resumed run then has just the frame that meets the end left to play.
                n = *end - 1;
            }
            SCOPED_TRACE(fmt::format("{}, saved after host frame {}", c.name, n));
            check_contract(c, index, n, dir, disc, a);
        }
    }
}

// --frames at or below the saved host frame runs nothing: only the summary of the saved moment.
TEST(Snapshots, ResumedRunWithNoFrameLeftOnlySummarises)
{
    test::TempDir dir;
    const auto disc = test::write_raw_disc(dir, menu_disc());
    const auto state = (dir / "s.state").string();
    // Saving after host frame 20 means 21 frames have run, which is why the summary is compared
    // with that of a run of 21.
    const auto saved = run_marvex({"--headless", "--frames", "30", "--save-state", "20:" + state, disc.string()});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto to_21 = run_marvex({"--headless", "--frames", "21", disc.string()});
    // 21 is exactly the number already run and 5 is below it; neither may rewind the run or play a
    // frame.
    for (const char* frames : {"21", "5"}) {
        const auto resumed = run_marvex({"--headless", "--frames", frames, "--load-state", state, disc.string()});
        EXPECT_EQ(resumed.status, 0) << resumed.err;
        // Comparing the whole output with one line also proves that no progress line was printed.
        EXPECT_EQ(resumed.out, test::lines_of(to_21.out).back() + "\n");
    }
    // The screenshot is due at 40, past the saved 21, so this run does play on from the snapshot.
    const auto screenshot = run_marvex({"--screenshot", (dir / "shot.png").string(), "--screenshot-frames", "40",
                                        "--load-state", state, disc.string()});
    EXPECT_EQ(screenshot.status, 0) << screenshot.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
}

// Damages a good snapshot in a different way for each case, or offers something else in its place,
// and expects the matching reason. Output must stay empty, which shows that the refusal came
// before the first host frame.
TEST(Snapshots, RefusedSnapshotEndsTheRunBeforeAnyFrame)
{
    test::TempDir dir;
    const auto disc = test::write_raw_disc(dir, menu_disc());
    // Has 65 sectors like the menu disc, so the two cannot be told apart by length alone.
    const auto other_disc =
        test::write_raw_disc(dir, std::vector<test::SectorSpec>(65, test::constant_sound(1)), "other.bin");
    const auto good_path = dir / "good.state";
    ASSERT_EQ(
        run_marvex({"--headless", "--frames", "3", "--save-state", "2:" + good_path.string(), disc.string()}).status,
        0);
    // The run fails for want of a picture, but its snapshot after frame 2 is still needed: the
    // "another disc" case below loads it and expects a refusal because of the disc, not a missing
    // file.
    ASSERT_EQ(run_marvex({"--headless", "--frames", "3", "--save-state", "2:" + (dir / "other.state").string(),
                          other_disc.string()})
                  .status,
              1)
        << "no picture on the other disc";
    const auto good = test::read_file(good_path);
    // Makes sure that the cut at 20 bytes is a real cut and that the offsets changed below exist.
    ASSERT_GT(good.size(), 100u);

    // Recomputes the CRC-32 over all but the last four bytes and stores it there with the low byte
    // first, so 0x12345678 becomes 78 56 34 12. An edited snapshot then passes the damage check
    // and is judged by the edited field.
    auto with_crc = [](std::vector<std::uint8_t> bytes) {
        const std::size_t end = bytes.size() - 4;
        const std::uint32_t crc = crc32(std::span(bytes).first(end));
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[end + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        }
        return bytes;
    };
    auto part = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
    // Leaves the stored CRC as it was, so the result is also a damaged file unless with_crc
    // repairs it.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> bytes; // none: use `path` as it is
        std::filesystem::path path;
        std::string reason;
    };
    const std::string truncated = "the snapshot is truncated";
    // The order of the loader's checks shows here. The wrong magic keeps a stale CRC and must
    // still be reported as wrong magic, while the newer version needs a valid CRC for a dependable
    // report. The flipped byte uses XOR because that changes it whatever its value was.
    const std::vector<Case> cases = {
        {"empty file", std::vector<std::uint8_t>{}, dir / "empty.state", "the file is empty"},
        {"cut in the header", part(20), dir / "cut20.state", truncated},
        {"cut in the payload", part(good.size() / 2), dir / "cut_half.state", truncated},
        {"cut in the CRC", part(good.size() - 2), dir / "cut_crc.state", truncated},
        {"one flipped byte", changed(good.size() / 3, good[good.size() / 3] ^ 0x01), dir / "flipped.state",
         "the snapshot is damaged (CRC-32 mismatch)"},
        {"wrong magic", changed(0, 'X'), dir / "magic.state", "not a marvex snapshot (wrong magic)"},
        {"newer format version", with_crc(changed(8, 3)), dir / "version.state",
         std::string("saved by marvex ") + marvex_version() + " (snapshot format 3); this is " + marvex_version() +
             ", which reads formats 1 to 2"},
        {"another disc", std::nullopt, dir / "other.state", "the snapshot belongs to another disc"},
        {"a directory", std::nullopt, dir.path(), "not a regular file: " + dir.path().string()},
        {"no such file", std::nullopt, dir / "missing.state", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty vector still counts as bytes and writes an empty file. Only nullopt leaves the
        // path alone, as for the other disc's state, the folder and the missing file.
        if (c.bytes) {
            test::write_file(c.path, *c.bytes);
        }
        const auto r = run_marvex({"--headless", "--frames", "10", "--load-state", c.path.string(), disc.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "") << "no host frame runs";
        // The line break after the reason is part of the match, so extra text behind the reason
        // fails the test too.
        EXPECT_NE(r.err.find("Error: load state\n\nCaused by:\n    cannot load snapshot " + c.path.string() + ": " +
                             c.reason + "\n"),
                  std::string::npos)
            << r.err;
    }
}

// Covers three ways for a save to come to nothing: a folder that does not exist, a path that is
// the disc itself, and a host frame the run never reaches. The first two are errors; the last is
// only reported.
TEST(Snapshots, SaveFailuresNameTheFile)
{
    test::TempDir dir;
    const auto disc = test::write_raw_disc(dir, menu_disc());
    const auto unwritable = dir / "no such folder" / "s.state";
    const auto r =
        run_marvex({"--headless", "--frames", "10", "--save-state", "3:" + unwritable.string(), disc.string()});
    EXPECT_EQ(r.status, 1);
    // The match stops before the system's own reason, so its wording is left open.
    EXPECT_NE(r.err.find("Error: save state\n\nCaused by:\n    cannot create snapshot " + unwritable.string() + ": "),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "no such folder"));

    // The snapshot path is the very image being played, so writing it would destroy the input of
    // the run.
    const auto over_disc =
        run_marvex({"--headless", "--frames", "10", "--save-state", "3:" + disc.string(), disc.string()});
    EXPECT_EQ(over_disc.status, 1);
    EXPECT_NE(over_disc.err.find("--save-state would overwrite a file that the run reads"), std::string::npos)
        << over_disc.err;

    // Ten frames are numbers 0 to 9, so frame 50 never comes. The run itself succeeded and keeps
    // status 0, but standard error must say that the file was not written.
    const auto late = run_marvex(
        {"--headless", "--frames", "10", "--save-state", "50:" + (dir / "late.state").string(), disc.string()});
    EXPECT_EQ(late.status, 0);
    EXPECT_NE(
        late.err.find("--save-state 50:" + (dir / "late.state").string() + " not written: host frame 50 did not run"),
        std::string::npos)
        << late.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "late.state"));
    // The temporary name is checked too, so an unused save leaves nothing in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "late.state.partial"));
}

// A state saved by marvex 0.2.0 (format 1, without the writer's version) resumes here as the run from
// the start goes on, and --state-info describes it and a state of this version without a disc.
TEST(Snapshots, StatesOfEarlierReleasesResumeAndDescribeThemselves)
{
    const std::filesystem::path data = MARVEX_TEST_DATA_DIR;
    const std::filesystem::path disc = data / "slideshow" / "slideshow.bin";
    const std::filesystem::path old_state = data / "states" / "0.2.0" / "slideshow-45.state";

    const auto info = run_marvex({"--state-info", old_state.string()});
    EXPECT_EQ(info.status, 0) << info.err;
    // host_frame is the next one to run, so a state saved after 45 shows 46. The state made below
    // with "45:" must show the same number.
    EXPECT_EQ(info.out, "state=" + display_path(old_state) +
                            " format=1 writer=0.2.0 host_frame=46 disc_kind=raw2352 disc_sectors=2721 "
                            "disc_crc=2c118e6c\n");

    const auto straight = run_marvex({"--headless", "--frames", "150", disc.string()});
    ASSERT_EQ(straight.status, 0) << straight.err;
    // The limit of 150 is counted from the start of the disc here too, so both runs end at the
    // same host frame and their summaries can be equal.
    const auto resumed =
        run_marvex({"--headless", "--frames", "150", "--load-state", old_state.string(), disc.string()});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    std::vector<std::string> expected = test::lines_of(straight.out);
    expected.erase(expected.begin(), expected.begin() + 2); // host frames 0 and 30 come before the state
    EXPECT_EQ(test::lines_of(resumed.out), expected);

    test::TempDir dir;
    const auto saved = run_marvex(
        {"--headless", "--frames", "50", "--save-state", "45:" + (dir / "new.state").string(), disc.string()});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto new_info = run_marvex({"--state-info", (dir / "new.state").string()});
    // Only the format and the writer differ from the old state's description; the disc fields must
    // agree because both were saved from the same image.
    EXPECT_EQ(new_info.out, "state=" + display_path(dir / "new.state") + " format=2 writer=" + marvex_version() +
                                " host_frame=46 disc_kind=raw2352 disc_sectors=2721 disc_crc=2c118e6c\n");

    // A disc image is a real, readable file, so the refusal must come from its content.
    const auto refused = run_marvex({"--state-info", disc.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("Error: read state\n\nCaused by:\n    cannot read snapshot " + display_path(disc) +
                               ": not a marvex snapshot (wrong magic)\n"),
              std::string::npos)
        << refused.err;
}

} // namespace
} // namespace marvex
