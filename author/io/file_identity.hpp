#pragma once
#include "core/common/result.hpp"
#include "core/files/file_identity.hpp"

#include <filesystem>
#include <span>
#include <string>

namespace marvex::author {

// A file a command reads or writes, with what it is to the command ("disc script", ".cue").
struct RoleFile {
    std::string role;
    std::filesystem::path path;
};

// Refuses, before anything is written, an output that names one of the inputs or an earlier
// output ("<output>: the <role> would overwrite the <role> <path>").
Result<void, std::string> check_output_clashes(std::span<const RoleFile> inputs, std::span<const RoleFile> outputs);

// The same, then an output whose place cannot take it (check_output_place).
Result<void, std::string> check_outputs(std::span<const RoleFile> inputs, std::span<const RoleFile> outputs);

} // namespace marvex::author
