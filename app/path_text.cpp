#include "path_text.hpp"

#include "cli_values.hpp"

namespace marvex {

std::string path_text(const std::filesystem::path& path)
{
    const std::string& raw = path.native();
    if (is_valid_utf8(raw)) {
        return raw;
    }
    std::string shown;
    for (std::size_t pos = 0; pos < raw.size();) {
        // Take the longest valid prefix of up to four bytes; otherwise replace one byte.
        std::size_t taken = 0;
        for (std::size_t len = 4; len >= 1; --len) {
            if (pos + len <= raw.size() && is_valid_utf8(std::string_view(raw).substr(pos, len))) {
                taken = len;
                break;
            }
        }
        if (taken == 0) {
            shown += "\xEF\xBF\xBD";
            pos += 1;
        } else {
            shown.append(raw, pos, taken);
            pos += taken;
        }
    }
    return shown;
}

} // namespace marvex
