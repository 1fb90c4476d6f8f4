#pragma once
#include "common/result.hpp"

#include <filesystem>
#include <span>
#include <string>

namespace marvex::author {

// Whether two paths name one file: by the file's identity when both exist (another spelling, a
// symbolic link, a hard link), by the absolute, normalised path otherwise (letter case ignored on
// Windows).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// A file a command reads or writes, with what it is to the command ("disc script", ".cue").
struct RoleFile {
    std::string role;
    std::filesystem::path path;
};

// Refuses, before anything is written, an output that names one of the inputs or an earlier
// output: "<output>: the <role> would overwrite the <role> <path>".
Result<void, std::string> check_outputs(std::span<const RoleFile> inputs, std::span<const RoleFile> outputs);

} // namespace marvex::author
