#include "app/headless/run_files.hpp"

#include "core/files/file_identity.hpp"
#include "core/common/path_names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace marvex {
namespace {

bool exists_now(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !ec;
}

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
    if (is_dump_name(name, dumps.count) && same_file(path, dumps.dir / name)) {
        return true;
    }
    if (!exists_now(path)) {
        return false;
    }
    std::error_code ec;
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
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return false;
    }
    const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.size() > 19 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    std::uint64_t index = 0;
    for (const char c : digits) {
        index = index * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return index < count && fmt::format("{:05}", index) == digits;
}

Result<void, ErrorReport> check_run_files(std::span<const WrittenFile> written, const std::optional<DumpFiles>& dumps,
                                       std::span<const std::filesystem::path> inputs)
{
    for (std::size_t i = 0; i < written.size(); ++i) {
        for (const std::filesystem::path& input : inputs) {
            if (same_file(written[i].path, input)) {
                return fail(overwrites_input(written[i].option, input));
            }
        }
        for (std::size_t j = i + 1; j < written.size(); ++j) {
            if (!(written[i].device && written[j].device) && same_file(written[i].path, written[j].path)) {
                return fail(both_write(written[i], written[j].option));
            }
        }
        if (dumps && dump_clash(*dumps, written[i].path)) {
            return fail(both_write(written[i], "--dump-dir"));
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
