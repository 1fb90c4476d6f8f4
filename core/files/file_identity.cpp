/*
 * Tells whether two paths lead to one file and uses that test to find the first conflict in a list
 * of outputs. The answer reflects the disk at the time of the call, so a check made before files
 * are created or linked does not cover what happens later.
 */
#include "core/files/file_identity.hpp"

#include "core/common/path_names.hpp"
#include "platform/file_access.hpp"

#include <system_error>

namespace marvex {
namespace {

namespace fs = std::filesystem;

// The absolute path with the links of its existing part followed; where that fails, "." and ".."
// are only folded.
fs::path normalised(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        // Without an absolute form, the path is carried on as given.
        absolute = path;
    }
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

} // namespace

bool same_file(const fs::path& a, const fs::path& b)
{
    const bool a_exists = path_exists(a);
    const bool b_exists = path_exists(b);
    if (a_exists && b_exists) {
        std::error_code error;
        const bool same = fs::equivalent(a, b, error);
        // If the comparison itself fails, the files count as different.
        return same && !error;
    }
    if (a_exists || b_exists) {
        return false;
    }
    return host_file::same_path_text(normalised(a), normalised(b));
}

std::optional<FileClash> find_file_clash(std::span<const fs::path> outputs, std::span<const fs::path> inputs,
                                         const std::function<bool(std::size_t, std::size_t)>& may_share)
{
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (same_file(outputs[k], inputs[i])) {
                return FileClash{k, i, 0};
            }
        }
        for (std::size_t j = 0; j < k; ++j) {
            // An empty `may_share` must be tested first, as calling it would throw; inputs are
            // never exempted.
            if (!(may_share && may_share(j, k)) && same_file(outputs[k], outputs[j])) {
                return FileClash{k, std::nullopt, j};
            }
        }
    }
    return std::nullopt;
}

} // namespace marvex
