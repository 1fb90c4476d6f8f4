/*
 * Builds one raw sector in a zeroed array, in an order that matters: header, subheader and data go
 * in first, because the checksum is computed over bytes already stored, and the error correction
 * follows the checksum.
 */
#include "author/mastering/sector.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/cd_sector.hpp"
#include "core/common/sector_ecc.hpp"

#include <algorithm>

namespace marvex::author {

RawSector master_mode2_sector(std::uint32_t lba, Subheader subheader, std::span<const std::uint8_t> data)
{
    RawSector s{};
    std::copy(xa::kSync.begin(), xa::kSync.end(), s.begin());
    const std::array<std::uint8_t, 3> address = cd::header_address(lba);
    std::copy(address.begin(), address.end(), s.begin() + cd::kHeaderByte);
    s[xa::kModeByte] = cd::kMode2;
    const std::array<std::uint8_t, 4> sub{subheader.file, subheader.channel, subheader.submode, subheader.coding};
    std::copy(sub.begin(), sub.end(), s.begin() + 16);
    std::copy(sub.begin(), sub.end(), s.begin() + 20);

    const bool form2 = (subheader.submode & kSubmodeForm2) != 0;
    const std::size_t capacity = form2 ? kForm2Bytes : kForm1Bytes;
    std::copy_n(data.begin(), std::min(capacity, data.size()), s.begin() + 24);

    // The EDC covers both subheader copies and the padded data, from byte 16 up to itself: at 24 +
    // 2,048 = 2,072 for form 1, or 24 + 2,324 = 2,348 for form 2.
    const std::size_t edc_at = 24 + capacity;
    store_le(s.data() + edc_at, sector_edc(std::span<const std::uint8_t>(s).subspan(16, edc_at - 16)), 4);
    if (!form2) {
        write_sector_ecc(s, SectorEccMode::Mode2);
    }
    return s;
}

} // namespace marvex::author
