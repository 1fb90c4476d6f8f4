// The sector EDC and the P and Q parity, checked against the code's definition: every P column and Q
// diagonal, read as a code word, has both check sums zero (computed here by a plain field product).
#include "core/common/sector_ecc.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string_view>
#include <vector>

namespace marvex {
namespace {

using Sector = std::array<std::uint8_t, 2352>;

std::uint8_t gf_multiply(std::uint8_t a, std::uint8_t b)
{
    unsigned product = 0;
    unsigned shifted = a;
    for (int bit = 0; bit < 8; ++bit) {
        if ((b >> bit) & 1) {
            product ^= shifted;
        }
        shifted <<= 1;
        if (shifted & 0x100) {
            shifted ^= 0x11D;
        }
    }
    return static_cast<std::uint8_t>(product);
}

// Both check sums of one code word of `count` bytes: the plain sum, and the sum of byte i times
// alpha^(count-1-i).
bool checks_vanish(const std::vector<std::uint8_t>& word)
{
    std::uint8_t sum = 0;
    std::uint8_t weighted = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        std::uint8_t power = 1;
        for (std::size_t k = i + 1; k < word.size(); ++k) {
            power = gf_multiply(power, 2);
        }
        sum ^= word[i];
        weighted ^= gf_multiply(word[i], power);
    }
    return sum == 0 && weighted == 0;
}

// Every P column (24 words and 2 parity words) and Q diagonal (43 words and 2), in both byte lanes,
// of `sector` with the header as the mode covers it.
bool all_code_words_hold(Sector sector, SectorEccMode mode)
{
    if (mode == SectorEccMode::Mode2) {
        std::fill_n(sector.begin() + 12, 4, std::uint8_t{0});
    }
    const auto byte_of = [&](std::size_t word, std::size_t lane) { return sector[12 + 2 * word + lane]; };
    for (std::size_t lane = 0; lane < 2; ++lane) {
        for (std::size_t column = 0; column < 43; ++column) {
            std::vector<std::uint8_t> word;
            for (std::size_t row = 0; row < 26; ++row) {
                word.push_back(byte_of(43 * row + column, lane));
            }
            if (!checks_vanish(word)) {
                return false;
            }
        }
        for (std::size_t diagonal = 0; diagonal < 26; ++diagonal) {
            std::vector<std::uint8_t> word;
            for (std::size_t i = 0; i < 43; ++i) {
                word.push_back(byte_of((43 * diagonal + 44 * i) % 1118, lane));
            }
            word.push_back(byte_of(1118 + diagonal, lane));
            word.push_back(byte_of(1144 + diagonal, lane));
            if (!checks_vanish(word)) {
                return false;
            }
        }
    }
    return true;
}

Sector random_sector(unsigned seed)
{
    std::mt19937 random(seed);
    Sector sector{};
    for (auto& byte : sector) {
        byte = static_cast<std::uint8_t>(random());
    }
    return sector;
}

TEST(SectorEcc, EdcIsTheCdRomCrc)
{
    constexpr std::string_view kCheck = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(kCheck.data());
    EXPECT_EQ(sector_edc({bytes, kCheck.size()}), 0x6EC2EDC4u);
    EXPECT_EQ(sector_edc({}), 0u);
}

// The EDC taken eight bytes at a time agrees with the CRC's definition, one bit at a time, at every
// length around the eight-byte steps and at the lengths the sectors use.
TEST(SectorEcc, EdcAgreesWithTheBitwiseDefinitionAtEveryLength)
{
    const Sector bytes = random_sector(5);
    const auto bitwise = [&](std::size_t length) {
        std::uint32_t edc = 0;
        for (std::size_t i = 0; i < length; ++i) {
            edc ^= bytes[i];
            for (int bit = 0; bit < 8; ++bit) {
                edc = (edc >> 1) ^ ((edc & 1) != 0 ? 0xD8018001u : 0u);
            }
        }
        return edc;
    };
    for (std::size_t length = 0; length <= 2352; length += length < 40 ? 1 : 251) {
        EXPECT_EQ(sector_edc(std::span<const std::uint8_t>(bytes).first(length)), bitwise(length)) << length;
    }
    for (const std::size_t length : {std::size_t{2056}, std::size_t{2064}, std::size_t{2332}}) {
        EXPECT_EQ(sector_edc(std::span<const std::uint8_t>(bytes).first(length)), bitwise(length)) << length;
    }
}

TEST(SectorEcc, ParityMakesEveryCodeWordHoldForBothModes)
{
    for (const SectorEccMode mode : {SectorEccMode::Mode1, SectorEccMode::Mode2}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " seed " << seed);
            Sector sector = random_sector(seed);
            const Sector before = sector;
            EXPECT_FALSE(sector_ecc_matches(sector, mode));
            write_sector_ecc(sector, mode);
            EXPECT_TRUE(all_code_words_hold(sector, mode));
            EXPECT_TRUE(sector_ecc_matches(sector, mode));
            EXPECT_TRUE(std::equal(before.begin(), before.begin() + kEccPOffset, sector.begin()))
                << "only the parity bytes change";

            Sector in_steps = before;
            compute_ecc_p(in_steps, mode);
            compute_ecc_q(in_steps, mode);
            EXPECT_EQ(in_steps, sector);
        }
    }
}

TEST(SectorEcc, OnlyMode1ParityDependsOnTheHeader)
{
    Sector first = random_sector(7);
    Sector moved = first;
    moved[12] ^= 0x01; // another address
    for (const SectorEccMode mode : {SectorEccMode::Mode1, SectorEccMode::Mode2}) {
        write_sector_ecc(first, mode);
        write_sector_ecc(moved, mode);
        const bool same_parity = std::equal(first.begin() + kEccPOffset, first.end(), moved.begin() + kEccPOffset);
        EXPECT_EQ(same_parity, mode == SectorEccMode::Mode2);
        EXPECT_TRUE(sector_ecc_matches(moved, mode));
    }
}

TEST(SectorEcc, AnyChangedProtectedByteBreaksTheMatch)
{
    Sector sector = random_sector(11);
    write_sector_ecc(sector, SectorEccMode::Mode1);
    for (const std::size_t at : {std::size_t{12}, std::size_t{15}, std::size_t{1000}, kEccPOffset - 1, kEccPOffset,
                                 kEccQOffset - 1, kEccQOffset, std::size_t{2351}}) {
        SCOPED_TRACE(at);
        Sector changed = sector;
        changed[at] ^= 0x40;
        EXPECT_FALSE(sector_ecc_matches(changed, SectorEccMode::Mode1));
    }
    Sector sync_changed = sector;
    sync_changed[0] ^= 0xFF; // the sync lies outside the protected bytes
    EXPECT_TRUE(sector_ecc_matches(sync_changed, SectorEccMode::Mode1));
}

} // namespace
} // namespace marvex
