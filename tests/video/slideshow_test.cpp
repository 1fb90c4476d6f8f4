// The sample disc was mastered by an encoder written independently of this decoder; its expected
// output lists the CRC-32 of every picture the player shows, in order. Decoding the disc's picture
// sectors must reproduce that list exactly.
#include "core/common/crc32.hpp"
#include "core/video/frame.hpp"
#include "core/video/video_decoder.hpp"
#include "tests/support/picture_disc.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace marvex {
namespace {

std::vector<std::uint32_t> expected_frame_crcs()
{
    std::ifstream in(std::string(MARVEX_TEST_DATA_DIR) + "/video/slideshow_frame_crcs.txt");
    std::vector<std::uint32_t> crcs;
    std::string word;
    while (in >> word) {
        crcs.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    }
    return crcs;
}

TEST(SampleDisc, EveryPictureMatchesTheIndependentEncoder)
{
    const auto image = test::read_file(std::string(MARVEX_TEST_DATA_DIR) + "/slideshow/slideshow.bin");
    const auto expected = expected_frame_crcs();
    ASSERT_EQ(expected.size(), 360u);

    VideoDecoder decoder;
    std::vector<std::uint32_t> decoded;
    for (const test::VideoSector& sector : test::video_sectors_of_disc(image)) {
        decoder.push_video_sector(sector.kind, sector.payload);
        while (!decoder.frame_queue().empty()) {
            const RgbFrame& frame = *decoder.frame_queue().front();
            ASSERT_EQ(frame.size(), kRgbFrameBytes);
            decoded.push_back(crc32(frame));
            decoder.frame_queue().pop_front();
        }
    }
    EXPECT_EQ(decoder.failed_pictures(), 0u);
    ASSERT_EQ(decoded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(decoded[i], expected[i]) << "picture " << i;
    }
}

} // namespace
} // namespace marvex
