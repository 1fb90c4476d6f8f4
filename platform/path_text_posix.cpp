#include "platform/path_text.hpp"

namespace marvex {

// A POSIX path is a byte string already: its bytes are the text (display_path replaces invalid UTF-8).
std::string path_utf8(const std::filesystem::path& path)
{
    return path.native();
}

std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(std::string(text));
}

} // namespace marvex
