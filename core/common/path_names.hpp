#pragma once
// Path and name helpers: extensions, display texts and the lookup of a sheet's track file as Windows
// would find it (backslash separators, letter case ignored when unambiguous).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marvex {

enum class Separators : std::uint8_t {
    Slash,             // a path on a POSIX file system
    SlashAndBackslash, // a path on Windows, or a name inside a ZIP archive, written on either kind of system
};

// The separators of a path on this system's file system.
#if defined(_WIN32)
inline constexpr Separators kHostSeparators = Separators::SlashAndBackslash;
#else
inline constexpr Separators kHostSeparators = Separators::Slash;
#endif

// The extension of the final component (trailing separators and "." components ignored), lowered to
// ASCII small letters. None when the final component is "..", has no dot after its first character, or
// the extension is not valid UTF-8.
std::optional<std::string> lowered_extension(std::string_view path, Separators separators);

// The path's text as UTF-8: its own bytes, or on Windows its wide form converted (an unpaired surrogate
// becomes U+FFFD). Each system's conversion has a file of its own (path_text_posix.cpp,
// path_text_win32.cpp); the build compiles the one for its target.
std::string path_utf8(const std::filesystem::path& path);

// The path as text for messages and logs: every path shown to the user goes through here. Bytes that
// are not valid UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& path);

// The file to read for a sheet's FILE name: `base` joined with `file`, backslashes taken as separators.
// When that does not exist, each missing component is looked up in its folder ignoring ASCII letter
// case, provided exactly one entry there matches. Returns none when nothing is found.
std::optional<std::filesystem::path> find_track_file(const std::filesystem::path& base, std::string_view file);

} // namespace marvex
