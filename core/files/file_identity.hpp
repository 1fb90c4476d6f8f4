#pragma once
// Whether two paths name one file, for refusing an output that would overwrite an input or another
// output before anything is written.
#include <filesystem>

namespace marvex {

// By the file's identity when both exist (another spelling, a symbolic link, a hard link); by the
// absolute path otherwise, with "." and ".." resolved and the symbolic links of its existing part
// followed (letter case ignored on Windows). One existing and one missing name two files.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace marvex
