#include "author/io/file_identity.hpp"

#include "author/io/files.hpp"
#include "core/common/path_names.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

namespace marvex::author {

Result<void, std::string> check_outputs(std::span<const RoleFile> inputs, std::span<const RoleFile> outputs)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const RoleFile& output = outputs[i];
        const auto clash = [&output](const RoleFile& other) { return same_file(output.path, other.path); };
        const RoleFile* other = nullptr;
        if (const auto input = std::find_if(inputs.begin(), inputs.end(), clash); input != inputs.end()) {
            other = &*input;
        } else if (const auto end = outputs.begin() + static_cast<std::ptrdiff_t>(i),
                   earlier = std::find_if(outputs.begin(), end, clash);
                   earlier != end) {
            other = &*earlier;
        }
        if (other != nullptr) {
            return fail(fmt::format("{}: the {} would overwrite the {} {}", display_path(output.path), output.role,
                                    other->role, display_path(other->path)));
        }
    }
    for (const RoleFile& output : outputs) {
        if (auto place = check_output_place(output.path); !place) {
            return place;
        }
    }
    return {};
}

} // namespace marvex::author
