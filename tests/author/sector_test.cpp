// The sector writer against known-good sectors: those of the sample disc, mastered by an
// independent tool, with their EDC and ECC.
#include "author/mastering/sector.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marvex::test {
namespace {

using author::kSectorBytes;
using author::master_mode2_sector;
using author::RawSector;
using author::Subheader;

const std::vector<std::uint8_t>& sample_disc()
{
    static const std::vector<std::uint8_t> bytes = read_file(MARVEX_TEST_DATA_DIR "/slideshow/slideshow.bin");
    return bytes;
}

// Masters a sector again from the LBA, subheader and user data of a sample sector.
RawSector remaster(std::uint32_t lba)
{
    const std::uint8_t* s = sample_disc().data() + static_cast<std::size_t>(lba) * kSectorBytes;
    const Subheader sub{s[16], s[17], s[18], s[19]};
    const std::size_t size = (sub.submode & author::kSubmodeForm2) ? author::kForm2Bytes : author::kForm1Bytes;
    return master_mode2_sector(lba, sub, std::span<const std::uint8_t>(s + 24, size));
}

bool same_as_sample(std::uint32_t lba, const RawSector& sector)
{
    const auto* s = sample_disc().data() + static_cast<std::size_t>(lba) * kSectorBytes;
    return std::equal(sector.begin(), sector.end(), s);
}

TEST(SectorWriter, ReproducesEverySortOfSampleSector)
{
    ASSERT_EQ(sample_disc().size(), 2721u * kSectorBytes);
    struct Case {
        const char* what;
        std::uint32_t lba;
    };
    const Case cases[] = {
        {"system area, form 1, all zero", 0},
        {"video reset marker", 16},
        {"filler", 17},
        {"sound, form 2", 20},
        {"picture data", 21},
        {"picture end", 26},
        {"sound near the end", 2712},
        {"last picture end", 2719},
        {"end of file", 2720},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_as_sample(c.lba, remaster(c.lba))) << c.what << " at LBA " << c.lba;
    }
}

TEST(SectorWriter, ReproducesTheWholeSampleDisc)
{
    std::uint32_t differing = 0;
    for (std::uint32_t lba = 0; lba < 2721; ++lba) {
        differing += same_as_sample(lba, remaster(lba)) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0u);
}

// A flipped data byte changes the EDC and, in form 1, the parity; the header is outside the
// form 1 parity (taken as zero) but inside neither EDC.
TEST(SectorWriter, ChecksumsCoverTheRightBytes)
{
    std::vector<std::uint8_t> data(author::kForm1Bytes, 0x5A);
    const Subheader form1{1, 0, 0x48, 0};
    const RawSector a = master_mode2_sector(100, form1, data);
    data[1000] ^= 1;
    const RawSector b = master_mode2_sector(100, form1, data);
    EXPECT_FALSE(std::equal(a.begin() + 2072, a.begin() + 2076, b.begin() + 2072)) << "EDC unchanged";
    EXPECT_FALSE(std::equal(a.begin() + 2076, a.end(), b.begin() + 2076)) << "ECC unchanged";

    const RawSector other_lba = master_mode2_sector(101, form1, std::vector<std::uint8_t>(2048, 0x5A));
    EXPECT_TRUE(std::equal(a.begin() + 2072, a.end(), other_lba.begin() + 2072))
        << "the address must not enter EDC or ECC of a Mode 2 sector";

    // BCD address: LBA 4365 + 150 = 4515 sectors is minute 1, second 0, frame 15.
    const RawSector far = master_mode2_sector(4365, form1, {});
    EXPECT_EQ(far[12], 0x01);
    EXPECT_EQ(far[13], 0x00);
    EXPECT_EQ(far[14], 0x15);
    EXPECT_EQ(far[15], 0x02);
}

} // namespace
} // namespace marvex::test
