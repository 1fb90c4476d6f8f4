#include "core/common/path_names.hpp"

namespace marvex {

// A POSIX path is a byte string already: its bytes are the text (display_path replaces invalid UTF-8).
std::string path_utf8(const std::filesystem::path& path)
{
    return path.native();
}

} // namespace marvex
