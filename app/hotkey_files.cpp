#include "app/hotkey_files.hpp"

#include "core/common/crc32.hpp"
#include "core/common/path_names.hpp"

#include <SDL.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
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

std::filesystem::path disc_state_folder(const std::filesystem::path& disc, const DiscIdentity& identity)
{
    std::array<std::uint8_t, 12> bytes{};
    const std::array<std::uint32_t, 3> fields{identity.kind, identity.sector_count, identity.sample_crc};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            bytes[4 * i + b] = static_cast<std::uint8_t>(fields[i] >> (8 * b)); // little-endian
        }
    }
    std::filesystem::path name = disc.stem();
    name += fmt::format("-{:08x}", crc32(bytes));
    return name;
}

std::filesystem::path slot_file_name(int slot)
{
    return fmt::format("slot{}.state", slot);
}

std::filesystem::path screenshot_path(const std::filesystem::path& dir, const std::filesystem::path& disc,
                                      const std::tm& taken,
                                      const std::function<bool(const std::filesystem::path&)>& exists)
{
    const std::string stamp = fmt::format("-{:%Y%m%d-%H%M%S}", taken);
    const auto numbered = [&](int n) {
        std::filesystem::path name = disc.stem();
        name += stamp;
        if (n > 1) {
            name += fmt::format("-{}", n);
        }
        name += ".png";
        return dir / name;
    };
    // More than a few thousand in one second cannot happen by hand; the last name is then reused.
    constexpr int kMostPerSecond = 9999;
    for (int n = 1; n < kMostPerSecond; ++n) {
        if (!exists(numbered(n))) {
            return numbered(n);
        }
    }
    return numbered(kMostPerSecond);
}

} // namespace marvex
