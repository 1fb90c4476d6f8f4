#pragma once
// Path and name helpers: extensions, display texts, the lookup of a sheet's track file as Windows
// would find it (backslash separators, letter case ignored when unambiguous) and the matching of ZIP
// member names.
#include "platform/path_text.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marvex {

// The extension of the final component (trailing separators and "." components ignored), lowered to
// ASCII small letters. None when the final component is "..", has no dot after its first character, or
// the extension is not valid UTF-8.
std::optional<std::string> lowered_extension(std::string_view path, Separators separators);

// The path as text for messages and logs: every path shown to the user goes through here. Bytes that
// are not valid UTF-8 become U+FFFD. On Windows every separator is shown as a backslash, the system's
// own way (`out\frame_00000.ppm`, also when the folder was given as `out/`).
std::string display_path(const std::filesystem::path& path);

// The file to read for a sheet's FILE name: `base` joined with `file`, backslashes taken as separators.
// When that does not exist, each missing component is looked up in its folder ignoring ASCII letter
// case, provided exactly one entry there matches. Returns none when nothing is found.
std::optional<std::filesystem::path> find_track_file(const std::filesystem::path& base, std::string_view file);

// Whether something exists at `path`; a path that cannot be checked counts as missing.
bool path_exists(const std::filesystem::path& path);

// ZIP member matching helpers: backslashes become slashes, then ASCII capitals small letters.
std::string normalize_member_name(std::string_view name);
// The part after the last slash, or the whole text when it has none.
std::string last_segment(std::string_view normalized);

} // namespace marvex
