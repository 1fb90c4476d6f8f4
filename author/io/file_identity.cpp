#include "io/file_identity.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace marvex::author {
namespace {

namespace fs = std::filesystem;

// The absolute path with "." and ".." resolved and the symbolic links of its existing part
// followed; a path that cannot be resolved keeps its lexical form.
fs::path normalised(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

bool same_spelling(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    // Windows file names do not differ by letter case.
    std::wstring x = a.native();
    std::wstring y = b.native();
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    std::transform(x.begin(), x.end(), x.begin(), lower);
    std::transform(y.begin(), y.end(), y.begin(), lower);
    return x == y;
#else
    return a == b;
#endif
}

} // namespace

bool same_file(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    const bool a_exists = fs::exists(a, error);
    const bool b_exists = fs::exists(b, error);
    if (a_exists && b_exists) {
        const bool same = fs::equivalent(a, b, error);
        return same && !error;
    }
    if (a_exists || b_exists) {
        return false; // one exists, the other not: two names for two files
    }
    return same_spelling(normalised(a), normalised(b));
}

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
            return fail(fmt::format("{}: the {} would overwrite the {} {}", output.path.string(), output.role,
                                    other->role, other->path.string()));
        }
    }
    return {};
}

} // namespace marvex::author
