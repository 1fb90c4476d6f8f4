#include "app/map/map_run.hpp"

#include "app/map/map_output.hpp"
#include "core/common/path_names.hpp"
#include "core/content/loader.hpp"
#include "core/map/disc_map.hpp"
#include "platform/file_access.hpp"

#include <cstdio>

namespace marvex {

Result<int, ErrorReport> run_map(const Cli& cli, const std::filesystem::path& disc)
{
    // The map reads a few bytes of each sector once, so the image is mapped rather than read whole; a
    // file cut short while it is mapped ends the run with an error report instead of a crash.
    host_file::report_mapped_file_cut_short(format_error_report(
        ErrorReport::wrap("load disc", ContentError::io("a disc file was cut short while it was read").to_string())));
    auto image = load_disc_image(disc, ImageAccess::Mapped);
    if (!image) {
        return fail(ErrorReport::wrap("load disc", image.error().to_string()));
    }
    const DiscMap map = map_disc(std::move(*image));
    const std::string shown = display_path(disc);
    const std::string text = cli.map_format == MapFormat::Dot ? map_dot(map, shown) : map_json(map, shown);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        return fail(ErrorReport::plain("cannot write the map to standard output"));
    }
    return 0;
}

} // namespace marvex
