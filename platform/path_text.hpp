#pragma once
// A path's text on this system: the one place that knows whether paths are bytes (POSIX) or wide
// characters (Windows), and which separators they take.
#include <cstdint>
#include <filesystem>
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

// The path's text as UTF-8: its own bytes, or on Windows its wide form converted (an unpaired surrogate
// becomes U+FFFD). Each system's conversion has a file of its own (path_text_posix.cpp,
// path_text_win32.cpp); the build compiles the one for its target.
std::string path_utf8(const std::filesystem::path& path);

// The path that UTF-8 text names (command-line values, a sheet's FILE names, a script's file names): on
// POSIX its bytes as they are, on Windows its wide form (invalid UTF-8 becomes U+FFFD). Never through
// the C library's narrow conversion, which on Windows follows the ANSI code page and cannot name every file.
std::filesystem::path path_from_utf8(std::string_view text);

} // namespace marvex
