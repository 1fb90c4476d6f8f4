/*
 * Turns one sector's worth of user data into a complete raw CD sector. Sync, address, subheader
 * and data go in first, then the checksum over subheader and data, and for form 1 the parity over
 * data and checksum. The order matters, because the later stages read bytes the earlier ones
 * wrote. Lookup tables built at compile time carry the arithmetic of both codes.
 */
#include "author/mastering/sector.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/interactive_command.hpp"

#include <algorithm>

namespace marvex::author {
namespace {

// Entry i is the checksum register after byte i has been shifted out of it bit by bit, which lets
// cd_edc consume a whole byte per lookup.
constexpr std::array<std::uint32_t, 256> make_edc_table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t edc = i;
        for (int bit = 0; bit < 8; ++bit) {
            edc = (edc >> 1) ^ ((edc & 1) ? 0xD8018001u : 0u);
        }
        table[i] = edc;
    }
    return table;
}
constexpr auto kEdcTable = make_edc_table();

// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1: multiplication by 2 (forward) and the
// table that undoes x -> x ^ 2x (backward).
struct GfTables {
    std::array<std::uint8_t, 256> forward{};
    std::array<std::uint8_t, 256> backward{};
};
constexpr GfTables make_gf_tables()
{
    GfTables t;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t doubled = (i << 1) ^ ((i & 0x80) ? 0x11Du : 0u);
        t.forward[i] = static_cast<std::uint8_t>(doubled);
        // For i = 0x80, doubled is 0x100 ^ 0x11D = 0x1D, so backward[0x9D] = 0x80. The values i ^
        // 2i are all distinct, so the loop fills every entry.
        t.backward[i ^ doubled] = static_cast<std::uint8_t>(i);
    }
    return t;
}
constexpr auto kGf = make_gf_tables();

// One family of Reed-Solomon product code parity (P: 86 x 24, Q: 52 x 43) over bytes from 12 on.
void compute_parity(const std::uint8_t* src, std::uint32_t major_count, std::uint32_t minor_count,
                    std::uint32_t major_mult, std::uint32_t minor_inc, std::uint8_t* dest)
{
    const std::uint32_t size = major_count * minor_count;
    for (std::uint32_t major = 0; major < major_count; ++major) {
        // For P this is just `major`. For Q, majors 2 and 3 start at 86 and 87; since the step is
        // even, each codeword stays on even or on odd offsets.
        std::uint32_t index = (major >> 1) * major_mult + (major & 1);
        std::uint8_t a = 0;
        std::uint8_t b = 0;
        for (std::uint32_t minor = 0; minor < minor_count; ++minor) {
            const std::uint8_t value = src[index];
            index += minor_inc;
            // Q's diagonals run off the end of the block and wrap. The step is smaller than
            // `size`, so one subtraction is enough.
            if (index >= size) {
                index -= size;
            }
            a ^= value;
            b ^= value;
            a = kGf.forward[a];
        }
        // The two parity bytes must make both the plain xor and the power-of-two weighted sum of
        // the codeword zero. Eliminating the second byte leaves x ^ 2x = 2a ^ b, which `backward`
        // solves.
        a = kGf.backward[kGf.forward[a] ^ b];
        dest[major] = a;
        dest[major + major_count] = static_cast<std::uint8_t>(a ^ b);
    }
}

std::uint8_t bcd(std::uint32_t value)
{
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

} // namespace

std::uint32_t cd_edc(std::span<const std::uint8_t> bytes)
{
    std::uint32_t edc = 0;
    for (std::uint8_t byte : bytes) {
        edc = (edc >> 8) ^ kEdcTable[(edc ^ byte) & 0xFF];
    }
    return edc;
}

void fill_ecc(RawSector& sector)
{
    std::array<std::uint8_t, 4> header{};
    std::copy_n(sector.begin() + 12, 4, header.begin());
    std::fill_n(sector.begin() + 12, 4, std::uint8_t{0});
    compute_parity(sector.data() + 12, 86, 24, 2, 86, sector.data() + 2076);
    // Q has to follow P: its 52 x 43 = 2,236 bytes from 12 on include the 172 P bytes at 2076.
    compute_parity(sector.data() + 12, 52, 43, 86, 88, sector.data() + 2248);
    std::copy(header.begin(), header.end(), sector.begin() + 12);
}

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
    // The checksum starts at the subheader, leaving out sync and header, and lands at 2072 for
    // form 1 or 2348 for form 2. It must be stored before fill_ecc, whose parity covers it.
    store_le(s.data() + edc_at, cd_edc(std::span<const std::uint8_t>(s).subspan(16, edc_at - 16)), 4);
    if (!form2) {
        fill_ecc(s);
    }
    return s;
}

} // namespace marvex::author
