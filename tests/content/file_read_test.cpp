#include "core/files/file_read.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace marvex {
namespace {

// A whole file is read in blocks of 256 KiB: every size around the block boundaries comes back as
// exactly the file's bytes, none lost, none added.
TEST(ReadWholeFile, GivesExactlyTheFileAtEverySizeAroundTheReadBlocks)
{
    constexpr std::size_t kBlock = std::size_t{256} << 10;
    const test::TempDir dir;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        std::uint32_t state = static_cast<std::uint32_t>(size) + 1;
        for (std::uint8_t& byte : bytes) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(state >> 16);
        }
        const auto path = dir.path() / ("file_" + std::to_string(size));
        test::write_file(path.string(), bytes);
        const auto read = read_whole_file(path);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, bytes);
    }
}

} // namespace
} // namespace marvex
