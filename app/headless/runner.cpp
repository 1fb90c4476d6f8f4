#include "app/headless/runner.hpp"

#include "app/files/exports.hpp"
#include "app/files/image_files.hpp"
#include "app/files/presentation.hpp"
#include "app/files/snapshot_files.hpp"
#include "app/headless/run_outputs.hpp"
#include "core/common/log.hpp"
#include "core/common/path_names.hpp"
#include "core/content/loader.hpp"
#include "core/player/play_end.hpp"
#include "core/player/player.hpp"
#include "core/player/run_lines.hpp"
#include "platform/stop_request.hpp"

#include <fmt/format.h>

#include <algorithm>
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
            held |= entry.buttons;
        }
    }
    return held;
}

// Each line is flushed, so that a program reading a long run through a pipe sees its progress.
void print_line(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool dump_due(const Cli& cli, std::uint64_t frames_before, std::uint64_t frames_now)
{
    return cli.dump_every && *cli.dump_every != 0 && frames_now > frames_before && frames_now % *cli.dump_every == 0;
}

Result<void, ErrorReport> save_screenshot(const std::filesystem::path& path, const FrameBuffer& fb)
{
    PresentationImage image;
    stretch_to_presentation(fb, image);
    if (auto written = write_png(path, image); !written) {
        return fail(ErrorReport::wrap("save screenshot", written.error()));
    }
    print_line("wrote " + display_path(path));
    return {};
}

// Writes every `--save-state` due after host frame `i`, each under a temporary name first.
Result<void, ErrorReport> save_states(const Cli& cli, const Player& player, std::uint32_t i)
{
    for (const SaveStateAt& save : cli.save_state) {
        if (save.frame != i) {
            continue;
        }
        if (auto saved = save_snapshot_file(player, save.path); !saved) {
            return fail(ErrorReport::wrap("save state", saved.error()));
        }
    }
    return {};
}

// Host frames `first` (0, or the one after a loaded state's) to `end` ran; a snapshot due outside
// them was not written.
void warn_unsaved_states(const Cli& cli, std::uint64_t first, std::uint64_t end)
{
    for (const SaveStateAt& save : cli.save_state) {
        if (save.frame < first || save.frame >= end) {
            named_logger(kLogMain)->warn("--save-state {}:{} not written: host frame {} did not run", save.frame,
                                         display_path(save.path), save.frame);
        }
    }
}

// Runs the host-frame loop: presses, steps, dumps, progress lines, snapshots and the exports. Host
// frames are numbered from the disc's start, also after `--load-state`. A stop request ends the
// loop between host frames.
Result<void, ErrorReport> run_frames(const Cli& cli, Player& player, std::uint32_t limit, RunExports& exports,
                                     const StopRequest& stop)
{
    std::uint32_t dump_counter = 0;
    const std::uint64_t first = player.host_frames();
    for (std::uint64_t frame = first; frame < limit; ++frame) {
        const auto i = static_cast<std::uint32_t>(frame); // below `limit`, a 32-bit number
        if (const auto signal = stop.requested()) {
            named_logger(kLogMain)->warn("stop={} at host_frame {}", signal_name(*signal), player.host_frames());
            break;
        }
        player.set_buttons(scheduled_buttons(cli.press_at, i));
        const std::uint64_t before = player.frames();
        const StopReason status = player.step_frame();

        // The run never keeps its audio: count it, hand it to the export, release it.
        const std::vector<std::int16_t> samples = player.take_audio_samples();
        if (auto exported = exports.add_host_frame(player.frame_buffer(), samples); !exported) {
            return fail(exported.error());
        }

        if (dump_due(cli, before, player.frames())) {
            const auto path = cli.dump_dir / fmt::format("frame_{:05}.ppm", dump_counter);
            if (auto written = write_ppm(path, player.frame_buffer()); !written) {
                return fail(written.error());
            }
            print_line("wrote " + display_path(path));
            ++dump_counter;
        }
        if (auto saved = save_states(cli, player, i); !saved) {
            return fail(saved.error());
        }
        if (play_ends(status, frame - first + 1, EndOfPlay::AtFirstStop)) {
            named_logger(kLogMain)->warn("{}", stop_line(status, player.host_frames()));
            break;
        }
        if (i % 30 == 0) {
            print_line(progress_line(i, player));
        }
    }
    return {};
}

} // namespace

Result<int, ErrorReport> run_headless(const Cli& cli, const std::filesystem::path& disc)
{
    const std::uint32_t limit = cli.screenshot ? cli.screenshot_frames : cli.frames;
    if (cli.screenshot && std::ranges::find(cli.headless_only_given, "--frames") != cli.headless_only_given.end()) {
        named_logger(kLogMain)->warn("--frames {} is not used with --screenshot: the run is --screenshot-frames long "
                                     "({} host frames)",
                                     cli.frames, cli.screenshot_frames);
    }
    const StopRequest stop;

    Player player;
    if (auto loaded = player.load_disc(disc); !loaded) {
        return fail(ErrorReport::wrap("load disc", loaded.error().to_string()));
    }
    if (cli.load_state) {
        if (auto restored = resume_from_snapshot(*cli.load_state, player); !restored) {
            return fail(restored.error());
        }
    }
    if (auto checked = check_run_outputs(cli, disc, limit); !checked) {
        return fail(checked.error());
    }

    auto exports = RunExports::open(cli.export_wav, cli.export_y4m);
    if (!exports) {
        return fail(exports.error());
    }
    const std::uint64_t first = player.host_frames();
    // An output that fails during the run ends it; every other output is still written and kept.
    Result<void, ErrorReport> outcome = run_frames(cli, player, limit, *exports, stop);
    warn_unsaved_states(cli, first, player.host_frames());
    if (cli.screenshot) {
        if (auto saved = save_screenshot(*cli.screenshot, player.frame_buffer()); !saved && outcome) {
            outcome = saved;
        }
    }
    if (auto finished = exports->finish(); !finished && outcome) {
        outcome = finished;
    }
    if (!outcome) {
        return fail(outcome.error());
    }

    print_line(done_line(player));
    // A stopped run ends with the signal's status, whatever it got to show.
    if (const auto signal = stop.requested()) {
        return exit_status(*signal);
    }
    if (player.frames() == 0) {
        return fail(ErrorReport::plain(no_frames_text(player)));
    }
    return 0;
}

} // namespace marvex
