/*
 * Builds the names under which a disc's quick-save slots and screenshots are stored; it only
 * composes paths and creates nothing on disk.
 */
#include "app/window/slot_names.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/crc32.hpp"
#include "core/common/path_names.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>

namespace marvex {

std::filesystem::path disc_state_folder(const std::filesystem::path& disc, const DiscIdentity& identity)
{
    // The fields go little-endian to bytes 0, 4 and 8, so the checksum does not depend on the
    // host's byte order. Reordering them would change the folder name and detach existing saves.
    std::array<std::uint8_t, 12> bytes{};
    const std::array<std::uint32_t, 3> fields{identity.kind, identity.sector_count, identity.sample_crc};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        store_le(&bytes[4 * i], fields[i], 4);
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
    // n = 1 gives the plain stamp, n = 2 adds "-2". Appending with += keeps a dot inside the stem,
    // where replace_extension would cut.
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
    // Reached once names 1 to 9998 are taken; this one is not checked with exists.
    return numbered(kMostPerSecond);
}

} // namespace marvex
