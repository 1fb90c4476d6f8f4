#include "app/headless/run_outputs.hpp"

#include "app/files/exports.hpp"
#include "app/headless/run_files.hpp"
#include "core/content/loader.hpp"
#include "core/files/output_file.hpp"

#include <system_error>
#include <vector>

namespace marvex {
namespace {

// One output of the run: the option that asks for it, its path, and how its writer names it when it
// cannot be made (`what` in "cannot create {what} {path}", under `context` when there is one).
struct RunOutput {
    const char* option;
    std::filesystem::path path;
    const char* what;
    const char* context;
};

std::vector<RunOutput> run_outputs(const Cli& cli)
{
    std::vector<RunOutput> outputs;
    if (cli.export_wav) {
        outputs.push_back({"--export-wav", *cli.export_wav, "WAV file", nullptr});
    }
    if (cli.export_y4m) {
        outputs.push_back({"--export-y4m", *cli.export_y4m, "Y4M file", nullptr});
    }
    if (cli.screenshot) {
        outputs.push_back({"--screenshot", *cli.screenshot, "", "save screenshot"});
    }
    for (const SaveStateAt& save : cli.save_state) {
        outputs.push_back({"--save-state", save.path, "snapshot", "save state"});
    }
    return outputs;
}

ErrorReport cannot_make(const RunOutput& output, const FileError& error)
{
    const ErrorReport report = cannot_create(output.what, output.path, error);
    return output.context != nullptr ? ErrorReport::wrap(output.context, report) : report;
}

// The dump folder, made when missing; a failure reads as the first dump's would.
Result<void, ErrorReport> make_dump_folder(const Cli& cli)
{
    const std::filesystem::path folder = cli.dump_dir.empty() ? std::filesystem::path(".") : cli.dump_dir;
    if (!cli.dump_dir.empty()) {
        std::error_code ignored; // what stands in the way shows in the check below
        std::filesystem::create_directories(cli.dump_dir, ignored);
    }
    if (auto takes = host_file::folder_takes_new_files(folder); !takes) {
        return fail(cannot_create("", cli.dump_dir / "frame_00000.ppm", takes.error()));
    }
    return {};
}

} // namespace

bool dumps_asked(const Cli& cli)
{
    return cli.dump_every && *cli.dump_every != 0;
}

Result<void, ErrorReport> check_run_outputs(const Cli& cli, const std::filesystem::path& disc, std::uint32_t limit)
{
    auto inputs = disc_input_files(disc);
    if (!inputs) {
        return fail(ErrorReport::wrap("load disc", inputs.error().to_string()));
    }
    const std::vector<RunOutput> outputs = run_outputs(cli);
    std::vector<OutputPlace> places;
    std::vector<WrittenFile> written;
    for (const RunOutput& output : outputs) {
        auto place = output_place(output.path);
        if (!place) {
            return fail(cannot_make(output, place.error()));
        }
        written.push_back({output.option, place->path, place->node == PathNode::Device});
        if (place->kind == OutputKind::File) {
            written.push_back({output.option, place->temporary(), false});
        }
        places.push_back(std::move(*place));
    }
    // At most one dump per host frame.
    const std::optional<DumpFiles> dumps =
        dumps_asked(cli) ? std::optional(DumpFiles{cli.dump_dir, limit}) : std::nullopt;
    if (auto clash = check_run_files(written, dumps, *inputs); !clash) {
        return clash;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (auto can = output_can_be_made(places[i]); !can) {
            return fail(cannot_make(outputs[i], can.error()));
        }
    }
    return dumps ? make_dump_folder(cli) : Result<void, ErrorReport>{};
}

} // namespace marvex
