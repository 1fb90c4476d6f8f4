/*
 * Guards a command's outputs before writing starts. Clashes between the named files are looked for
 * first, then each output's place is checked in the order given, and the first problem found is
 * the one returned.
 */
#include "author/io/file_identity.hpp"

#include "author/io/files.hpp"
#include "core/common/path_names.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

namespace marvex::author {

Result<void, std::string> check_output_clashes(std::span<const RoleFile> inputs, std::span<const RoleFile> outputs)
{
    // Keeps the order of the files, so the indexes find_file_clash returns also point into the
    // spans, where the roles are.
    const auto paths = [](std::span<const RoleFile> files) {
        std::vector<std::filesystem::path> out;
        for (const RoleFile& file : files) {
            out.push_back(file.path);
        }
        return out;
    };
    if (const auto clash = find_file_clash(paths(outputs), paths(inputs))) {
        const RoleFile& output = outputs[clash->output];
        // Without an input index, the clash is between two outputs.
        const RoleFile& other = clash->input ? inputs[*clash->input] : outputs[clash->earlier_output];
        return fail(fmt::format("{}: the {} would overwrite the {} {}", display_path(output.path), output.role,
                                other.role, display_path(other.path)));
    }
    return {};
}

Result<void, std::string> check_outputs(std::span<const RoleFile> inputs, std::span<const RoleFile> outputs)
{
    if (auto clash = check_output_clashes(inputs, outputs); !clash) {
        return clash;
    }
    for (const RoleFile& output : outputs) {
        if (auto place = check_output_place(output.path); !place) {
            return place;
        }
    }
    return {};
}

} // namespace marvex::author
