/*
 * Looks for collisions among the files of a run before it starts. check_run_files compares the
 * named outputs with each other and with the inputs, then the possible dumps with the outputs, and
 * last the dumps with the inputs; the first clash ends the check. Dumps are not listed one by one:
 * is_dump_name decides from the name whether a file could be one, and same_file confirms it.
 */
#include "app/headless/run_files.hpp"

#include "core/common/ascii_text.hpp"
#include "core/common/path_names.hpp"
#include "core/files/file_identity.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace marvex {
namespace {

// The directory a dump is written to: the current one for an empty --dump-dir.
std::filesystem::path dump_folder(const DumpFiles& dumps)
{
    return dumps.dir.empty() ? std::filesystem::path(".") : dumps.dir;
}

// Whether a dump of this run is the same file as `path`: the dump of the same name, or, when `path`
// exists, an existing dump that is linked to it under another name.
bool dump_clash(const DumpFiles& dumps, const std::filesystem::path& path)
{
    const std::string name = display_path(path.filename());
    // The cheap name test comes first. With an empty dump directory, dumps.dir / name is the bare
    // name, relative to the current directory.
    if (is_dump_name(name, dumps.count) && same_file(path, dumps.dir / name)) {
        return true;
    }
    // A path that does not exist has no other links, so the folder scan can be skipped.
    if (!path_exists(path)) {
        return false;
    }
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop ends and no
    // clash is reported.
    for (std::filesystem::directory_iterator it(dump_folder(dumps), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = display_path(it->path().filename());
        if (is_dump_name(entry, dumps.count) && same_file(path, dumps.dir / entry)) {
            return true;
        }
    }
    return false;
}

ErrorReport both_write(const WrittenFile& a, const std::string& b_option)
{
    return ErrorReport::plain(
        fmt::format("{} and {} would write the same file: {}", a.option, b_option, display_path(a.path)));
}

ErrorReport overwrites_input(const std::string& option, const std::filesystem::path& input)
{
    return ErrorReport::plain(
        fmt::format("{} would overwrite a file that the run reads: {}", option, display_path(input)));
}

} // namespace

bool is_dump_name(std::string_view name, std::uint64_t count)
{
    constexpr std::string_view kPrefix = "frame_";
    constexpr std::string_view kSuffix = ".ppm";
    // The <= demands at least one character between prefix and suffix, so "frame_.ppm" is refused
    // and the length computed below cannot wrap.
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return false;
    }
    const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const auto index = parse_decimal(digits, count);
    // Formatting the index again rejects other spellings: 00012 comes back unchanged, while 12 and
    // 000012 do not match. With a count of 100 the last accepted name is frame_00099.ppm.
    return index && *index < count && fmt::format("{:05}", *index) == digits;
}

Result<void, ErrorReport> check_run_files(std::span<const WrittenFile> written, const std::optional<DumpFiles>& dumps,
                                          std::span<const std::filesystem::path> inputs)
{
    std::vector<std::filesystem::path> paths;
    for (const WrittenFile& file : written) {
        paths.push_back(file.path);
    }
    // The indexes refer to `written`, so `paths` must keep the same order, as the loop above does.
    const auto devices = [&written](std::size_t a, std::size_t b) { return written[a].device && written[b].device; };
    if (const auto clash = find_file_clash(paths, inputs, devices)) {
        const WrittenFile& output = written[clash->output];
        // A set `input` means the clash is with a file the run reads; otherwise it is with an
        // earlier output.
        if (clash->input) {
            return fail(overwrites_input(output.option, inputs[*clash->input]));
        }
        return fail(both_write(written[clash->earlier_output], output.option));
    }
    for (const WrittenFile& file : written) {
        if (dumps && dump_clash(*dumps, file.path)) {
            return fail(both_write(file, "--dump-dir"));
        }
    }
    if (dumps) {
        for (const std::filesystem::path& input : inputs) {
            if (dump_clash(*dumps, input)) {
                return fail(overwrites_input("--dump-dir", input));
            }
        }
    }
    return {};
}

} // namespace marvex
