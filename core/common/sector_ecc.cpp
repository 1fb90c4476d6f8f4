#include "core/common/sector_ecc.hpp"

#include "core/common/byte_order.hpp"

#include <algorithm>
#include <array>

namespace marvex {
namespace {

// The EDC a byte gives (table 0), and the EDC that the same byte followed by k zero bytes gives
// (table k), so that eight bytes are taken at once: each table answers for one byte's position.
using EdcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr EdcTables make_edc_tables()
{
    EdcTables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t remainder = byte;
        for (int bit = 0; bit < 8; ++bit) {
            remainder = (remainder >> 1) ^ ((remainder & 1) != 0 ? 0xD8018001u : 0u);
        }
        tables[0][byte] = remainder;
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t before = tables[k - 1][byte];
            tables[k][byte] = (before >> 8) ^ tables[0][before & 0xFF];
        }
    }
    return tables;
}
constexpr EdcTables kEdcTables = make_edc_tables();

// GF(2^8) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) and the primitive element
// alpha = x: multiplication by alpha, and division by alpha + 1.
struct GaloisTables {
    std::array<std::uint8_t, 256> times_alpha{};
    std::array<std::uint8_t, 256> over_alpha_plus_one{};
};
constexpr GaloisTables make_galois_tables()
{
    GaloisTables tables;
    for (std::uint32_t value = 0; value < 256; ++value) {
        const std::uint32_t doubled = (value << 1) ^ ((value & 0x80) != 0 ? 0x11Du : 0u);
        tables.times_alpha[value] = static_cast<std::uint8_t>(doubled);
    }
    for (std::uint32_t value = 0; value < 256; ++value) {
        const std::uint32_t product = value ^ tables.times_alpha[value]; // value * (alpha + 1)
        tables.over_alpha_plus_one[product] = static_cast<std::uint8_t>(value);
    }
    return tables;
}
constexpr auto kGalois = make_galois_tables();

// The protected bytes from byte 12 on are read as 16-bit words (byte 2w and 2w + 1 of the area) and
// each byte of a word belongs to its own code words. A layer has `vectors` code words per byte: the
// data of code word k are `length` words, the first at word k * `start_step`, each next `step` words
// on, counted modulo `wrap`; its two parity words go at words `parity + k` and `parity + vectors + k`.
// P: 43 columns of 24 words (the 43 x 24 matrix of words 0 to 1,031), parity in words 1,032 to 1,117.
// Q: 26 diagonals of 43 words over words 0 to 1,117 (P's parity among them), parity in 1,118 to 1,169.
struct ParityLayer {
    std::size_t vectors;
    std::size_t length;
    std::size_t start_step;
    std::size_t step;
    std::size_t wrap;
    std::size_t parity;
};
constexpr ParityLayer kLayerP{43, 24, 1, 43, 1032, 1032};
constexpr ParityLayer kLayerQ{26, 43, 43, 44, 1118, 1118};
static_assert(kEccFirstByte + 2 * kLayerP.parity == kEccPOffset && 4 * kLayerP.vectors == kEccPBytes);
static_assert(kEccFirstByte + 2 * kLayerQ.parity == kEccQOffset && 4 * kLayerQ.vectors == kEccQBytes);
static_assert(kLayerP.vectors <= 43 && kLayerQ.vectors <= 43);

// A code word of n data bytes d(0)..d(n-1) and parity p0, p1 satisfies two checks: the sum of all
// n + 2 bytes is zero, and the sum of d(i) * alpha^(n+1-i) + p0 * alpha + p1 is zero. With S0 the sum
// of the data and S1 their weighted sum, p0 = (S0 + S1) / (alpha + 1) and p1 = S0 + p0.
// The code words advance together, one data word at a time, each byte's sums kept apart, so that the
// table look-ups of different code words do not wait on one another.
void write_layer(std::uint8_t* area, const ParityLayer& layer)
{
    constexpr std::size_t kMostBytes = 2 * 43; // the code words of both bytes of a word, at most
    std::array<std::uint8_t, kMostBytes> sum{};
    std::array<std::uint8_t, kMostBytes> weighted{}; // Horner's rule: d(i) * alpha^(n-i), one power short
    for (std::size_t i = 0; i < layer.length; ++i) {
        std::size_t word = i * layer.step % layer.wrap; // code word 0's data word i
        for (std::size_t k = 0; k < 2 * layer.vectors; k += 2) {
            const std::uint8_t* value = area + 2 * word;
            sum[k] ^= value[0];
            sum[k + 1] ^= value[1];
            weighted[k] = kGalois.times_alpha[weighted[k] ^ value[0]];
            weighted[k + 1] = kGalois.times_alpha[weighted[k + 1] ^ value[1]];
            word += layer.start_step;
            if (word >= layer.wrap) {
                word -= layer.wrap;
            }
        }
    }
    for (std::size_t k = 0; k < layer.vectors; ++k) {
        for (std::size_t lane = 0; lane < 2; ++lane) {
            const std::size_t at = 2 * k + lane;
            const std::uint8_t p0 = kGalois.over_alpha_plus_one[sum[at] ^ kGalois.times_alpha[weighted[at]]];
            area[2 * (layer.parity + k) + lane] = p0;
            area[2 * (layer.parity + layer.vectors + k) + lane] = static_cast<std::uint8_t>(sum[at] ^ p0);
        }
    }
}

// Runs `write` over the sector's protected area, the header zeroed for the time when Mode 2 asks.
template <typename Write> void with_covered_header(RawSectorSpan sector, SectorEccMode mode, Write write)
{
    constexpr std::size_t kHeaderBytes = 4;
    std::array<std::uint8_t, kHeaderBytes> header{};
    const auto at = sector.begin() + kEccFirstByte;
    if (mode == SectorEccMode::Mode2) {
        std::copy_n(at, kHeaderBytes, header.begin());
        std::fill_n(at, kHeaderBytes, std::uint8_t{0});
    }
    write(sector.data() + kEccFirstByte);
    if (mode == SectorEccMode::Mode2) {
        std::copy(header.begin(), header.end(), at);
    }
}

} // namespace

std::uint32_t sector_edc(std::span<const std::uint8_t> bytes)
{
    const auto& t = kEdcTables;
    std::uint32_t edc = 0;
    const std::uint8_t* at = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, at += 8) {
        // The first four bytes meet the running EDC; all eight are then carried through at once.
        const std::uint32_t low = edc ^ load_le32(at);
        const std::uint32_t high = load_le32(at + 4);
        edc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; left > 0; --left, ++at) {
        edc = (edc >> 8) ^ t[0][(edc ^ *at) & 0xFF];
    }
    return edc;
}

void compute_ecc_p(RawSectorSpan sector, SectorEccMode mode)
{
    with_covered_header(sector, mode, [](std::uint8_t* area) { write_layer(area, kLayerP); });
}

void compute_ecc_q(RawSectorSpan sector, SectorEccMode mode)
{
    with_covered_header(sector, mode, [](std::uint8_t* area) { write_layer(area, kLayerQ); });
}

void write_sector_ecc(RawSectorSpan sector, SectorEccMode mode)
{
    with_covered_header(sector, mode, [](std::uint8_t* area) {
        write_layer(area, kLayerP);
        write_layer(area, kLayerQ);
    });
}

bool sector_ecc_matches(ConstRawSectorSpan sector, SectorEccMode mode)
{
    std::array<std::uint8_t, 2352> copy{};
    std::copy(sector.begin(), sector.end(), copy.begin());
    write_sector_ecc(copy, mode);
    return std::equal(copy.begin() + kEccPOffset, copy.end(), sector.begin() + kEccPOffset);
}

} // namespace marvex
