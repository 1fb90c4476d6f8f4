// The checks of one sector: a table of sectors mastered right and damaged one way each, and the
// checks each damage must fail (no more, no fewer).
#include "core/check/sector_check.hpp"
#include "core/common/byte_order.hpp"
#include "core/common/sector_ecc.hpp"
#include "tests/support/disc_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace marvex::check {
namespace {

using author::RawSector;
using author::Subheader;

// 4500 + 150 is 4650 frames, or 62 seconds. The sectors below are mastered for this address, so
// checking them at another one fails the header.
constexpr LBA kLba = 4500; // 01:02:00

// Neighbouring bytes differ (3, 10, 17 and so on), and the pattern repeats only after 256 bytes.
std::vector<std::uint8_t> data_bytes(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return data;
}

// Submode 0x48 has the Form 2 bit, 0x20, clear, which makes this a Form 1 sector with 2,048 data
// bytes, EDC and parity.
RawSector form1()
{
    return author::master_mode2_sector(kLba, Subheader{1, 0, 0x48, 0}, data_bytes(2048));
}

// Submode 0x64 has the 0x20 bit set, so the sector is Form 2: 2,324 data bytes and an EDC, but no
// parity that could fail.
RawSector form2()
{
    return author::master_mode2_sector(kLba, Subheader{1, 1, 0x64, 1}, data_bytes(2324));
}

// A zero EDC field in Form 2 means that none was recorded. The check is expected to report it as
// absent and not as a failure, even when the data is damaged, as there is nothing to compare with.
RawSector form2_without_edc()
{
    RawSector sector = form2();
    store_le(sector.data() + kForm2EdcOffset, 0, 4);
    return sector;
}

RawSector mode1()
{
    return test::mode1_sector(kLba, data_bytes(2048));
}

// Joins the failure bits into one mask, the form a verdict holds them in; an empty list gives 0.
std::uint8_t bits(std::initializer_list<CheckKind> kinds)
{
    std::uint8_t value = 0;
    for (const CheckKind kind : kinds) {
        value |= failure_bit(kind);
    }
    return value;
}

// `make` is a function so that each case damages a fresh sector of its own. `failures` is the
// complete expected set: a check that fails beyond it breaks the case as much as one that is
// missing.
struct SectorCase {
    const char* name;
    std::function<RawSector()> make;
    std::function<void(RawSector&)> damage; // none: the sector as mastered
    SectorKind kind;
    std::uint8_t failures;
    bool edc_absent = false;
    LBA lba = kLba; // where the sector is checked
};

// Exclusive or changes the byte whatever it held, where storing a fixed value might leave it as it
// was. The bit is also the submode's Form 2 bit, so flipping offset 18 would change the sector's
// form as well.
void flip(RawSector& sector, std::size_t at)
{
    sector[at] ^= 0x20;
}

using K = CheckKind;

const std::vector<SectorCase>& cases()
{
    // Parity covers the EDC field, so damage there fails all three checks. Q is calculated over
    // the P bytes too, yet a damaged P byte is expected to fail P alone: Q has to be judged
    // against P as recalculated from the data, not as stored.
    static const std::vector<SectorCase> table = {
        {"form1_clean", form1, {}, SectorKind::Mode2Form1, 0},
        {"form2_clean", form2, {}, SectorKind::Mode2Form2, 0},
        {"form2_without_edc_clean", form2_without_edc, {}, SectorKind::Mode2Form2, 0, true},
        {"mode1_clean", mode1, {}, SectorKind::Mode1, 0},
        {"form1_user_data", form1, [](RawSector& s) { flip(s, 1000); }, SectorKind::Mode2Form1,
         bits({K::Edc, K::ParityP, K::ParityQ})},
        {"form1_edc_field", form1, [](RawSector& s) { flip(s, kForm1EdcOffset); }, SectorKind::Mode2Form1,
         bits({K::Edc, K::ParityP, K::ParityQ})},
        {"form1_p_parity", form1, [](RawSector& s) { flip(s, kEccPOffset + 17); }, SectorKind::Mode2Form1,
         bits({K::ParityP})},
        {"form1_last_p_parity", form1, [](RawSector& s) { flip(s, kEccQOffset - 1); }, SectorKind::Mode2Form1,
         bits({K::ParityP})},
        {"form1_q_parity", form1, [](RawSector& s) { flip(s, kEccQOffset + 50); }, SectorKind::Mode2Form1,
         bits({K::ParityQ})},
        {"form2_user_data", form2, [](RawSector& s) { flip(s, 2000); }, SectorKind::Mode2Form2, bits({K::Edc})},
        {"form2_without_edc_user_data", form2_without_edc, [](RawSector& s) { flip(s, 2000); }, SectorKind::Mode2Form2,
         0, true},
        {"form2_edc_field", form2, [](RawSector& s) { flip(s, kForm2EdcOffset + 3); }, SectorKind::Mode2Form2,
         bits({K::Edc})},
        // EDC and parity cannot see a Mode 2 header, so the address is checked apart.
        {"form1_header_address", form1, [](RawSector& s) { flip(s, 14); }, SectorKind::Mode2Form1, bits({K::Header})},
        {"form2_header_minute", form2, [](RawSector& s) { flip(s, 12); }, SectorKind::Mode2Form2, bits({K::Header})},
        {"form1_checked_at_another_lba", form1, {}, SectorKind::Mode2Form1, bits({K::Header}), false, kLba + 1},
        {"mode_byte_zero", form1, [](RawSector& s) { s[15] = 0; }, SectorKind::OtherMode, bits({K::Header})},
        {"mode_byte_three", form2, [](RawSector& s) { s[15] = 3; }, SectorKind::OtherMode, bits({K::Header})},
        // A copy damaged after mastering is inside the EDC and the parity too; a sector mastered with
        // differing copies fails the comparison alone.
        {"subheader_copy_damaged", form1, [](RawSector& s) { flip(s, 21); }, SectorKind::Mode2Form1,
         bits({K::Subheader, K::Edc, K::ParityP, K::ParityQ})},
        {"subheader_copies_mastered_apart",
         [] {
             // Changes the second copy and then writes a new EDC over the subheader and data, so
             // that the EDC is right and only the comparison of the copies fails. Form 2 has no
             // parity to renew.
             RawSector s = form2();
             s[22] ^= 0x01; // the copy's submode: end of record
             store_le(s.data() + kForm2EdcOffset,
                      sector_edc(std::span<const std::uint8_t>(s).subspan(16, kForm2EdcOffset - 16)), 4);
             return s;
         },
         {},
         SectorKind::Mode2Form2,
         bits({K::Subheader})},
        {"sync_first_byte", form1, [](RawSector& s) { s[0] = 0xFF; }, SectorKind::Mode2Form1, bits({K::Sync})},
        {"sync_middle_byte", form2, [](RawSector& s) { s[6] = 0x7F; }, SectorKind::Mode2Form2, bits({K::Sync})},
        {"mode1_user_data", mode1, [](RawSector& s) { flip(s, 100); }, SectorKind::Mode1,
         bits({K::Edc, K::ParityP, K::ParityQ})},
        // Mode 1 parity covers the header, its EDC does not.
        {"mode1_header_address", mode1, [](RawSector& s) { flip(s, 13); }, SectorKind::Mode1,
         bits({K::Header, K::Edc, K::ParityP, K::ParityQ})},
        {"mode1_zero_bytes", mode1, [](RawSector& s) { s[2070] = 1; }, SectorKind::Mode1,
         bits({K::ZeroBytes, K::ParityP, K::ParityQ})},
        {"mode1_q_parity", mode1, [](RawSector& s) { flip(s, 2351); }, SectorKind::Mode1, bits({K::ParityQ})},
    };
    return table;
}

// Turns a mask into text such as "edc,p,q", so that a failed case names the checks and not a
// number. The names must stand in the order of the failure bits.
std::string names_of(std::uint8_t failures)
{
    static const char* const kNames[kCheckKinds] = {"sync", "header", "subheader", "edc", "p", "q", "zero"};
    std::string text;
    for (std::size_t kind = 0; kind < kCheckKinds; ++kind) {
        if ((failures >> kind) & 1) {
            text += std::string(text.empty() ? "" : ",") + kNames[kind];
        }
    }
    return text.empty() ? "none" : text;
}

TEST(SectorCheck, EachDamageFailsItsChecks)
{
    for (const SectorCase& c : cases()) {
        SCOPED_TRACE(c.name);
        RawSector sector = c.make();
        // Clean cases, and those mastered wrong on purpose, have no damage function, and calling
        // an empty one would throw.
        if (c.damage) {
            c.damage(sector);
        }
        // The case's own address is used, since one case checks a good sector one LBA further on.
        const SectorVerdict verdict = check_sector(sector, c.lba);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(names_of(verdict.failures), names_of(c.failures));
        EXPECT_EQ(verdict.edc_absent, c.edc_absent);
    }
}

// The header holds the address in BCD: sectors at the turn of a second and a minute, and far in.
TEST(SectorCheck, HeaderAddressIsTheLbaPlus150InBcd)
{
    // With 150 added these are 00:02:00, 00:02:74, 00:59:74, 01:00:00 and 79:59:74, so both
    // carries, frame to second and second to minute, are crossed.
    for (const LBA lba : {LBA{0}, LBA{74}, LBA{4349}, LBA{4350}, LBA{359849}}) {
        SCOPED_TRACE(lba);
        const RawSector sector = author::master_mode2_sector(lba, Subheader{1, 0, 0x48, 0}, {});
        EXPECT_EQ(check_sector(sector, lba).failures, 0);
        // 75 frames on, the frame byte is the same and only the second, and at times the minute,
        // differs: LBA 0 is 00:02:00 and LBA 75 is 00:03:00. Comparing frames alone would miss it.
        // No other check may depend on the address.
        EXPECT_EQ(check_sector(sector, lba + 75).failures, failure_bit(CheckKind::Header));
    }
    const RawSector last = author::master_mode2_sector(359849, Subheader{}, {}); // 79:59:74
    // In BCD each digit takes four bits, so minute 79 is stored as 0x79 and not as 0x4F.
    EXPECT_EQ(last[12], 0x79);
    EXPECT_EQ(last[13], 0x59);
    EXPECT_EQ(last[14], 0x74);
}

} // namespace
} // namespace marvex::check
