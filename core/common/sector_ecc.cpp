#include "core/common/sector_ecc.hpp"

#include <algorithm>
#include <array>

namespace marvex {
namespace {

constexpr std::array<std::uint32_t, 256> make_edc_table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t remainder = byte;
        for (int bit = 0; bit < 8; ++bit) {
            remainder = (remainder >> 1) ^ ((remainder & 1) != 0 ? 0xD8018001u : 0u);
        }
        table[byte] = remainder;
    }
    return table;
}
constexpr auto kEdcTable = make_edc_table();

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

// A code word of n data bytes d(0)..d(n-1) and parity p0, p1 satisfies two checks: the sum of all
// n + 2 bytes is zero, and the sum of d(i) * alpha^(n+1-i) + p0 * alpha + p1 is zero. With S0 the sum
// of the data and S1 their weighted sum, p0 = (S0 + S1) / (alpha + 1) and p1 = S0 + p0.
void write_layer(std::uint8_t* area, const ParityLayer& layer)
{
    for (std::size_t lane = 0; lane < 2; ++lane) {
        for (std::size_t k = 0; k < layer.vectors; ++k) {
            std::size_t word = k * layer.start_step;
            std::uint8_t sum = 0;
            std::uint8_t weighted = 0; // Horner's rule: d(i) * alpha^(n-i), one power short
            for (std::size_t i = 0; i < layer.length; ++i) {
                const std::uint8_t value = area[2 * word + lane];
                sum ^= value;
                weighted = kGalois.times_alpha[weighted ^ value];
                word += layer.step;
                if (word >= layer.wrap) {
                    word -= layer.wrap;
                }
            }
            weighted = kGalois.times_alpha[weighted];
            const std::uint8_t p0 = kGalois.over_alpha_plus_one[sum ^ weighted];
            area[2 * (layer.parity + k) + lane] = p0;
            area[2 * (layer.parity + layer.vectors + k) + lane] = static_cast<std::uint8_t>(sum ^ p0);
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
    std::uint32_t edc = 0;
    for (const std::uint8_t byte : bytes) {
        edc = (edc >> 8) ^ kEdcTable[(edc ^ byte) & 0xFF];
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
