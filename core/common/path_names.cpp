/*
 * Reduces paths and names to text that can be compared or shown, and finds a sheet's track file on
 * disk. The extension and member-name helpers look at the text alone, while find_track_file asks
 * the file system: first for the path as written, then one component at a time through
 * unique_case_match. Errors that the file system reports through an error_code count as "not
 * found".
 */
#include "core/common/path_names.hpp"

#include "core/common/ascii_text.hpp"
#include "core/common/utf8_text.hpp"

#include <algorithm>
#include <span>
#include <system_error>
#include <vector>

namespace marvex {

namespace {

// Without SlashAndBackslash a backslash is an ordinary character of a name.
bool is_separator(char c, Separators separators)
{
    return c == '/' || (c == '\\' && separators == Separators::SlashAndBackslash);
}

// The last component that is neither empty nor "."; an empty view when there is none.
std::string_view final_component(std::string_view path, Separators separators)
{
    std::size_t end = path.size();
    for (;;) {
        while (end > 0 && is_separator(path[end - 1], separators)) {
            --end;
        }
        std::size_t begin = end;
        while (begin > 0 && !is_separator(path[begin - 1], separators)) {
            --begin;
        }
        const std::string_view component = path.substr(begin, end - begin);
        // A "." with something before it is skipped: "a/b/./" gives "." first, then "b". At the
        // start of the path nothing is left to step back to, so the result is empty.
        if (component != "." || begin == 0) {
            return component == "." ? std::string_view{} : component;
        }
        end = begin;
    }
}

// The single entry of `folder` whose name equals `name` ignoring ASCII case; none for zero or several.
std::optional<std::string> unique_case_match(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec);
    std::optional<std::string> found;
    // The error_code forms of the constructor and of increment keep an unreadable folder from
    // throwing.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string entry = path_utf8(it->path().filename());
        if (equal_ignoring_ascii_case(entry, name)) {
            if (found) {
                return std::nullopt;
            }
            found = entry;
        }
    }
    // After an error only part of the folder was seen, so one match so far does not prove that it
    // is the only one.
    return ec ? std::nullopt : found;
}

} // namespace

std::optional<std::string> lowered_extension(std::string_view path, Separators separators)
{
    const std::string_view name = final_component(path, separators);
    const std::size_t dot = name.rfind('.');
    // A dot in front, as in ".cue", starts a hidden name and not an extension. "disc." does have
    // one, the empty text.
    if (name == ".." || dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(dot + 1);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(extension.data()),
                                              extension.size());
    if (find_utf8_error(bytes)) {
        return std::nullopt;
    }
    std::string lowered(extension);
    for (char& c : lowered) {
        c = ascii_lower(c);
    }
    return lowered;
}

std::string display_path(const std::filesystem::path& path)
{
    std::string text = path_utf8(path);
    if constexpr (kHostSeparators == Separators::SlashAndBackslash) {
        std::replace(text.begin(), text.end(), '/', '\\');
    }
    return decode_utf8_lossy({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<std::filesystem::path> find_track_file(const std::filesystem::path& base, std::string_view file)
{
    std::string converted(file);
    // Must happen before the path is built: where a backslash is no separator, "dir\a.bin" would
    // stay a single component.
    for (char& c : converted) {
        if (c == '\\') {
            c = '/';
        }
    }
    const std::filesystem::path relative = path_from_utf8(converted);
    // An absolute `relative` replaces `base` here, which is why the walk below starts at its root
    // path in that case.
    std::filesystem::path path = base / relative;
    if (path_exists(path)) {
        return path;
    }
    // Walk the components, keeping those that exist and looking the others up ignoring case.
    path = relative.is_absolute() ? relative.root_path() : base;
    for (const std::filesystem::path& component : relative.relative_path()) {
        const std::string name = path_utf8(component);
        std::filesystem::path next = path / component;
        // A folder listing never contains "." or "..", and a trailing slash yields an empty
        // component, so these are taken over without a lookup.
        if (name.empty() || name == "." || name == ".." || path_exists(next)) {
            path = std::move(next);
            continue;
        }
        const std::optional<std::string> match = unique_case_match(path, name);
        if (!match) {
            return std::nullopt;
        }
        path /= path_from_utf8(*match);
    }
    return path;
}

std::string normalize_member_name(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        c = c == '\\' ? '/' : ascii_lower(c);
    }
    return out;
}

// Splits at '/' only, so backslashes must have been converted by normalize_member_name before.
std::string last_segment(std::string_view normalized)
{
    const std::size_t slash = normalized.rfind('/');
    return std::string(slash == std::string_view::npos ? normalized : normalized.substr(slash + 1));
}

bool path_exists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace marvex
