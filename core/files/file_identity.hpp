#pragma once
// Whether two paths name one file, for refusing an output that would overwrite an input or another
// output before anything is written.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace marvex {

// By the file's identity when both exist (another spelling, a symbolic link, a hard link); by the
// absolute path otherwise, with "." and ".." resolved and the symbolic links of its existing part
// followed (letter case ignored on Windows). One existing and one missing name two files.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// An output that names the same file as an input or as an earlier output.
struct FileClash {
    std::size_t output = 0;           // index in the outputs
    std::optional<std::size_t> input; // index in the inputs when it is an input, or else
    std::size_t earlier_output = 0;   // index of the earlier output it is
};

// The first clash among the files a command is about to write: each output in turn, first against
// every input, then against every output before it. Two outputs for which `may_share(earlier,
// later)` holds may be one file (two outputs to one terminal, say).
std::optional<FileClash> find_file_clash(std::span<const std::filesystem::path> outputs,
                                         std::span<const std::filesystem::path> inputs,
                                         const std::function<bool(std::size_t, std::size_t)>& may_share = {});

} // namespace marvex
