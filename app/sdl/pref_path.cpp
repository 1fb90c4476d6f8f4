#include "app/sdl/pref_path.hpp"

#include "core/common/path_names.hpp"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

namespace marvex {

Result<std::filesystem::path, std::string> user_data_folder()
{
#if defined(__linux__)
    // By the XDG rule an empty XDG_DATA_HOME counts as unset; SDL would take the empty value as the
    // folder and put everything under /marvex/. The unset case's folder is made here instead.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && *data_home == '\0') {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            return fail(std::string("XDG_DATA_HOME is empty and HOME is not set"));
        }
        const std::filesystem::path unset_folder = std::filesystem::path(home) / ".local" / "share" / "marvex" / "";
        std::error_code ec;
        std::filesystem::create_directories(unset_folder, ec);
        if (ec) {
            return fail("cannot create folder " + display_path(unset_folder) + ": " + ec.message());
        }
        return unset_folder;
    }
#endif
    char* folder = SDL_GetPrefPath("", "marvex");
    if (folder == nullptr) {
        return fail(std::string(SDL_GetError()));
    }
    // SDL gives UTF-8 with a trailing separator.
    std::filesystem::path path = path_from_utf8(folder);
    SDL_free(folder);
    return path;
}

} // namespace marvex
