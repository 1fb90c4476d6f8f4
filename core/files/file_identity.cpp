#include "core/files/file_identity.hpp"

#include "platform/file_access.hpp"

#include <system_error>

namespace marvex {
namespace {

namespace fs = std::filesystem;

bool exists_now(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error) && !error;
}

// The absolute path with the links of its existing part followed; where that fails, "." and ".."
// are only folded.
fs::path normalised(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

} // namespace

bool same_file(const fs::path& a, const fs::path& b)
{
    const bool a_exists = exists_now(a);
    const bool b_exists = exists_now(b);
    if (a_exists && b_exists) {
        std::error_code error;
        const bool same = fs::equivalent(a, b, error);
        return same && !error;
    }
    if (a_exists || b_exists) {
        return false;
    }
    return host_file::same_path_text(normalised(a), normalised(b));
}

} // namespace marvex
