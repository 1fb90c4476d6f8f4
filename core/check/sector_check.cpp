/*
 * Judges one raw sector and returns its kind with a bit set for each failed check. The sync and
 * address are compared first, then the mode byte picks the Mode 1 or Mode 2 checks, and both sets
 * of bits are merged. A failure does not end the checks, so one sector can carry several bits. No
 * state is kept between calls.
 */
#include "core/check/sector_check.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/cd_sector.hpp"
#include "core/common/sector_ecc.hpp"

#include <algorithm>
#include <array>

namespace marvex::check {
namespace {

using Sector = std::span<const std::uint8_t, xa::kSectorBytes>;

// Whether the EDC stored little-endian at `at` is the EDC of bytes `from` up to `at`.
bool edc_holds(Sector sector, std::size_t from, std::size_t at)
{
    return load_le32(sector.data() + at) == sector_edc(sector.subspan(from, at - from));
}

// The P and Q parity that the sector's bytes 12 to 2,075 give, compared with the stored ones. Q is
// computed over the right P parity, so that a damaged P byte fails P alone.
std::uint8_t parity_failures(Sector sector, SectorEccMode mode)
{
    // The parity is rewritten in a copy because the sector is a read-only view of the image.
    std::array<std::uint8_t, xa::kSectorBytes> regenerated;
    std::copy(sector.begin(), sector.end(), regenerated.begin());
    write_sector_ecc(regenerated, mode);
    std::uint8_t failures = 0;
    if (!std::equal(sector.begin() + kEccPOffset, sector.begin() + kEccQOffset, regenerated.begin() + kEccPOffset)) {
        failures |= failure_bit(CheckKind::ParityP);
    }
    if (!std::equal(sector.begin() + kEccQOffset, sector.end(), regenerated.begin() + kEccQOffset)) {
        failures |= failure_bit(CheckKind::ParityQ);
    }
    return failures;
}

SectorVerdict check_mode1(Sector sector)
{
    SectorVerdict verdict{SectorKind::Mode1, false, 0};
    if (!edc_holds(sector, 0, kMode1EdcOffset)) {
        verdict.failures |= failure_bit(CheckKind::Edc);
    }
    const auto zeros = sector.subspan(cd::kMode1ZeroByte, cd::kMode1ZeroBytes);
    if (std::any_of(zeros.begin(), zeros.end(), [](std::uint8_t byte) { return byte != 0; })) {
        verdict.failures |= failure_bit(CheckKind::ZeroBytes);
    }
    verdict.failures |= parity_failures(sector, SectorEccMode::Mode1);
    return verdict;
}

SectorVerdict check_mode2(Sector sector)
{
    SectorVerdict verdict;
    const auto first_copy = sector.subspan(xa::kFileByte, xa::kSubheaderBytes);
    if (!std::equal(first_copy.begin(), first_copy.end(), sector.begin() + xa::kSubheaderCopyByte)) {
        verdict.failures |= failure_bit(CheckKind::Subheader);
    }
    // The form comes from the first subheader copy even when the two copies differ, so a damaged
    // submode byte can change which checks run.
    if ((sector[xa::kSubmodeByte] & xa::kSubmodeForm2) == 0) {
        verdict.kind = SectorKind::Mode2Form1;
        if (!edc_holds(sector, xa::kFileByte, kForm1EdcOffset)) {
            verdict.failures |= failure_bit(CheckKind::Edc);
        }
        verdict.failures |= parity_failures(sector, SectorEccMode::Mode2);
        return verdict;
    }
    verdict.kind = SectorKind::Mode2Form2;
    // A stored 0 skips the EDC comparison, whatever the data would give. Form 2 returns without a
    // parity check.
    verdict.edc_absent = load_le32(sector.data() + kForm2EdcOffset) == 0;
    if (!verdict.edc_absent && !edc_holds(sector, xa::kFileByte, kForm2EdcOffset)) {
        verdict.failures |= failure_bit(CheckKind::Edc);
    }
    return verdict;
}

} // namespace

SectorVerdict check_sector(Sector sector, LBA lba)
{
    // Kept apart from the verdict because the switch assigns the verdict whole and would erase
    // these bits.
    std::uint8_t failures = 0;
    if (!std::equal(xa::kSync.begin(), xa::kSync.end(), sector.begin())) {
        failures |= failure_bit(CheckKind::Sync);
    }
    // LBA 0 is expected to hold 00:02:00, since addresses start 150 sectors ahead.
    const std::array<std::uint8_t, 3> address = cd::header_address(lba);
    if (!std::equal(address.begin(), address.end(), sector.begin() + cd::kHeaderByte)) {
        failures |= failure_bit(CheckKind::Header);
    }
    SectorVerdict verdict;
    switch (sector[xa::kModeByte]) {
    case cd::kMode1:
        verdict = check_mode1(sector);
        break;
    case cd::kMode2:
        verdict = check_mode2(sector);
        break;
    default:
        // The kind stays OtherMode. With a bad sync as well, the result is 2 | 1 = 3; a wrong
        // address adds no further bit, as it shares the Header one.
        verdict.failures = failure_bit(CheckKind::Header);
        break;
    }
    verdict.failures |= failures;
    return verdict;
}

} // namespace marvex::check
