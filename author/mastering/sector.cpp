#include "author/mastering/sector.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/interactive_command.hpp"
#include "core/common/sector_ecc.hpp"

#include <algorithm>

namespace marvex::author {
namespace {

std::uint8_t bcd(std::uint32_t value)
{
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

} // namespace

RawSector master_mode2_sector(std::uint32_t lba, Subheader subheader, std::span<const std::uint8_t> data)
{
    RawSector s{};
    s[0] = 0x00;
    std::fill_n(s.begin() + 1, 10, std::uint8_t{0xFF});
    s[11] = 0x00;
    // The header's address counts sectors from the lead-in: minute, second and the sector within it.
    const std::uint32_t address = lba + kLeadInSectors;
    s[12] = bcd(address / kSectorsPerMinute);
    s[13] = bcd(address / kSectorsPerSecond % 60);
    s[14] = bcd(address % kSectorsPerSecond);
    s[15] = 2;
    const std::array<std::uint8_t, 4> sub{subheader.file, subheader.channel, subheader.submode, subheader.coding};
    std::copy(sub.begin(), sub.end(), s.begin() + 16);
    std::copy(sub.begin(), sub.end(), s.begin() + 20);

    const bool form2 = (subheader.submode & kSubmodeForm2) != 0;
    const std::size_t capacity = form2 ? kForm2Bytes : kForm1Bytes;
    std::copy_n(data.begin(), std::min(capacity, data.size()), s.begin() + 24);

    const std::size_t edc_at = 24 + capacity;
    store_le(s.data() + edc_at, sector_edc(std::span<const std::uint8_t>(s).subspan(16, edc_at - 16)), 4);
    if (!form2) {
        write_sector_ecc(s, SectorEccMode::Mode2);
    }
    return s;
}

} // namespace marvex::author
