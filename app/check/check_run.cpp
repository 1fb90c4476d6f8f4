/*
 * Carries a disc check from reading the DAT to the exit status. run_check loads the image, checks
 * it behind a progress bar, compares the result with the DAT if one was given, and writes the
 * report as one finished string. A step that fails returns its error at once, so the report is
 * only written after all the steps before it succeeded.
 */
#include "app/check/check_run.hpp"

#include "app/check/check_report.hpp"
#include "app/check/progress_bar.hpp"
#include "core/common/log.hpp"
#include "core/common/path_names.hpp"
#include "core/content/loader.hpp"
#include "core/files/file_read.hpp"
#include "platform/console.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

namespace marvex {
namespace {

// A DAT of the largest collections is some tens of megabytes; this bounds what one file makes us read.
constexpr std::uint64_t kMaxDatBytes = std::uint64_t{256} << 20;

// All failures share one context, so the message names the DAT's path whichever step failed.
Result<check::DatFile, ErrorReport> read_dat(const std::filesystem::path& path)
{
    const std::string context = "read DAT " + display_path(path);
    auto file = RegularFile::open(path);
    if (!file) {
        return fail(ErrorReport::wrap(context, file.error().message));
    }
    // Tested before read_all, so an oversized file is refused without being loaded. A file of
    // exactly 268,435,456 bytes (256 << 20) still passes.
    if (file->size() > kMaxDatBytes) {
        return fail(ErrorReport::wrap(
            context, fmt::format("{} bytes, more than a DAT holds ({} at most)", file->size(), kMaxDatBytes)));
    }
    auto bytes = file->read_all();
    if (!bytes) {
        return fail(ErrorReport::wrap(context, bytes.error().message));
    }
    auto dat = check::parse_dat(*bytes);
    if (!dat) {
        return fail(ErrorReport::wrap(context, dat.error().message));
    }
    return std::move(*dat);
}

check::DiscCheck check_with_progress(const DiscImage& image, const std::filesystem::path& disc)
{
    ProgressBar bar(standard_error_is_terminal());
    const auto start = std::chrono::steady_clock::now();
    check::DiscCheck checked = check::check_disc(
        image, path_utf8(disc.filename()), [&bar](std::uint64_t done, std::uint64_t total) { bar.show(done, total); });
    bar.finish();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::uint64_t bytes = 0;
    for (const check::FileCheck& file : checked.files) {
        bytes += file.hashes.size;
    }
    named_logger(kLogMain)->debug("checked {} bytes in {} ms", bytes, elapsed.count());
    return checked;
}

} // namespace

Result<int, ErrorReport> run_check(const Cli& cli, const std::filesystem::path& disc)
{
    // The DAT first: a list that cannot be read fails before the long work does.
    std::optional<check::DatFile> dat;
    if (cli.dat) {
        auto read = read_dat(*cli.dat);
        if (!read) {
            return fail(read.error());
        }
        dat = std::move(*read);
    }
    auto image = load_disc_image(disc);
    if (!image) {
        return fail(ErrorReport::wrap("load disc", image.error().to_string()));
    }
    const check::DiscCheck checked = check_with_progress(*image, disc);
    std::optional<check::DatComparison> comparison;
    if (dat) {
        comparison = check::compare_with_dat(checked, *dat);
    }
    // The report only refers to `checked`, `dat` and `comparison`, so these locals must outlive
    // it. Both DAT pointers are set together or null together, which the report functions rely on.
    const CheckReport report{display_path(disc), checked, dat ? &*dat : nullptr, comparison ? &*comparison : nullptr};
    const std::string text = cli.check_format == CheckFormat::Json ? check_json(report) : check_text(report);
    // Output is buffered, so a write error may only show at the flush; both results are tested.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        return fail(ErrorReport::plain("cannot write the check's report to standard output"));
    }
    return report_is_clean(report) ? 0 : kCheckFailedStatus;
}

} // namespace marvex
