/*
 * Plays a disc for a set number of host frames and reports on standard output. run_headless loads
 * the disc, opens the exports, lets run_frames step the player, then saves the screenshot and
 * finishes the exports. The player's frame buffer is the shared source for exports, dumps and
 * screenshot, so each reads it after the step that filled it. Audio is taken out of the player
 * after each step and counted for the closing DONE line.
 */
#include "headless.hpp"

#include "common/log.hpp"
#include "export.hpp"
#include "image_files.hpp"
#include "path_text.hpp"
#include "player/player.hpp"
#include "presentation.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>

namespace marvex {
namespace {

// The buttons held at host frame `i`: every scheduled press is held for five host frames.
ButtonSet scheduled_buttons(const std::vector<PressAt>& schedule, std::uint32_t i)
{
    ButtonSet held;
    for (const PressAt& entry : schedule) {
        // i - frame < 5, written so that frames near the top of the 32-bit range cannot overflow.
        if (entry.frame <= i && i - entry.frame < 5) {
            // Overlapping presses add up: entries at frames 10 and 12 are both held in host frames
            // 12 to 14, and the first is released at 15.
            held |= entry.buttons;
        }
    }
    return held;
}

void print_line(const std::string& line)
{
    // Written by length and not as a format string, so a percent sign in a path prints as it is.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

bool dump_due(const Cli& cli, std::uint64_t frames_before, std::uint64_t frames_now)
{
    // The zero test must come before the remainder, which would otherwise divide by zero.
    // Comparing the two counts stops repeats: with an interval of 10, the step from 19 to 20
    // dumps, but a following step that decodes no new picture and stays at 20 does not.
    return cli.dump_every && *cli.dump_every != 0 && frames_now > frames_before && frames_now % *cli.dump_every == 0;
}

Result<void, AppError> save_screenshot(const std::filesystem::path& path, const FrameBuffer& fb)
{
    PresentationImage image;
    stretch_to_presentation(fb, image);
    if (auto written = write_png(path, image); !written) {
        return fail(AppError::wrap("save screenshot", written.error()));
    }
    print_line("wrote " + path_text(path));
    return {};
}

// Runs the host-frame loop: presses, steps, dumps, progress lines and the exports.
Result<void, AppError> run_frames(const Cli& cli, Player& player, std::uint32_t limit, RunExports& exports,
                                  std::uint64_t& audio_samples)
{
    std::uint32_t dump_counter = 0;
    for (std::uint32_t i = 0; i < limit; ++i) {
        // Buttons are set before the step so that the press counts for host frame i itself.
        player.set_buttons(scheduled_buttons(cli.press_at, i));
        const std::uint64_t before = player.frames();
        const StopReason status = player.step_frame();

        // The run never keeps its audio: count it, hand it to the export, release it.
        const std::vector<std::int16_t> samples = player.take_audio_samples();
        audio_samples += samples.size();
        if (auto exported = exports.add_host_frame(player.frame_buffer(), samples); !exported) {
            return fail(exported.error());
        }

        if (dump_due(cli, before, player.frames())) {
            // Dumps are numbered by their own counter, not by picture: an interval of 10 writes
            // pictures 10 and 20 as frame_00000.ppm and frame_00001.ppm.
            const auto path = cli.dump_dir / fmt::format("frame_{:05}.ppm", dump_counter);
            if (auto written = write_ppm(path, player.frame_buffer()); !written) {
                return fail(AppError::plain(written.error()));
            }
            print_line("wrote " + path_text(path));
            ++dump_counter;
        }
        // Tested after the export and the dump, so the output of the stopping frame is kept. A
        // stop is not an error here: the caller still finishes the exports.
        if (status != StopReason::Ok) {
            named_logger(kLogMain)->warn("stop={} at host_frame {}", to_string(status), player.host_frames());
            break;
        }
        if (i % 30 == 0) {
            print_line(fmt::format("host_frame={} {}", i, player.stats_line()));
        }
    }
    return {};
}

} // namespace

Result<void, AppError> run_headless(const Cli& cli, const std::filesystem::path& disc)
{
    // A screenshot run uses its own frame count in place of the general one.
    const std::uint32_t limit = cli.screenshot ? cli.screenshot_frames : cli.frames;

    Player player;
    // Loading comes before the exports are opened, so a disc that fails to load leaves no export
    // files behind.
    if (auto loaded = player.load_disc(disc); !loaded) {
        return fail(AppError::wrap("load disc", loaded.error().to_string()));
    }
    if (cli.dump_every && *cli.dump_every != 0 && !cli.dump_dir.empty()) {
        std::error_code ignored; // a folder that cannot be made shows up as a file error later
        std::filesystem::create_directories(cli.dump_dir, ignored);
    }

    auto exports = RunExports::open(cli.export_wav, cli.export_y4m);
    if (!exports) {
        return fail(exports.error());
    }
    std::uint64_t audio_samples = 0;
    if (auto ran = run_frames(cli, player, limit, *exports, audio_samples); !ran) {
        return ran;
    }
    if (cli.screenshot) {
        if (auto saved = save_screenshot(*cli.screenshot, player.frame_buffer()); !saved) {
            return saved;
        }
    }
    audio_samples += player.take_audio_samples().size();
    if (auto finished = exports->finish(); !finished) {
        return fail(finished.error());
    }

    print_line(fmt::format("DONE {} audio_samples={} track_idx={} interactive={}", player.stats_line(),
                           audio_samples, player.track_index(), player.interactive()));
    std::fflush(stdout);
    // A run without a decoded picture fails, but after the exports are finished and the DONE line
    // is flushed, so both remain available for diagnosis.
    if (player.frames() == 0) {
        return fail(AppError::plain(fmt::format("no video frames decoded (failed={})", player.failed_pictures())));
    }
    return {};
}

} // namespace marvex
