#include "core/files/file_read.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace marvex {
namespace {

std::vector<std::uint8_t> noise(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = static_cast<std::uint32_t>(size) + 1;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

// A whole file is read in blocks of 256 KiB: every size around the block boundaries comes back as
// exactly the file's bytes, none lost, none added.
TEST(ReadWholeFile, GivesExactlyTheFileAtEverySizeAroundTheReadBlocks)
{
    constexpr std::size_t kBlock = std::size_t{256} << 10;
    const test::TempDir dir;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes = noise(size);
        const auto path = dir.path() / ("file_" + std::to_string(size));
        test::write_file(path.string(), bytes);
        const auto read = read_whole_file(path);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, bytes);
    }
}

// A mapping shows the whole file, at sizes around the system's pages; an empty file maps to nothing.
TEST(MapAll, ShowsExactlyTheFileAtEverySizeAroundAPage)
{
    const test::TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                   std::size_t{4097}, std::size_t{65537}, (std::size_t{3} << 20) + 17}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes = noise(size);
        const auto path = dir.path() / ("file_" + std::to_string(size));
        test::write_file(path.string(), bytes);
        const auto file = RegularFile::open(path);
        ASSERT_TRUE(file) << file.error().message;
        const auto mapped = file->map_all();
        ASSERT_TRUE(mapped) << mapped.error().message;
        EXPECT_EQ(std::vector<std::uint8_t>(mapped->bytes().begin(), mapped->bytes().end()), bytes);
    }
}

#if defined(_WIN32)
// Windows refuses to cut a file short under a mapping, so no read of one can fall past its end.
TEST(MapAll, AMappedFileCannotBeCutShort)
{
    const test::TempDir dir;
    const auto path = dir.path() / "image.bin";
    const std::vector<std::uint8_t> bytes = noise(3 * 4096);
    test::write_file(path.string(), bytes);
    const auto file = RegularFile::open(path);
    ASSERT_TRUE(file);
    const auto mapped = file->map_all();
    ASSERT_TRUE(mapped) << mapped.error().message;
    std::error_code error;
    std::filesystem::resize_file(path, 100, error);
    EXPECT_TRUE(error) << "the file was cut short under its mapping";
    EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
    EXPECT_EQ(mapped->bytes()[8192], bytes[8192]);
}
#else
// A POSIX system lets the file be cut short; reading past its new end then ends the process with the
// report given beforehand and status 1, not with the system's bus error.
TEST(MapAll, AFileCutShortUnderItsMappingEndsWithTheReport)
{
    const test::TempDir dir;
    const auto path = dir.path() / "image.bin";
    test::write_file(path.string(), noise(3 * 4096));
    const auto read_after_cut = [&] {
        host_file::report_mapped_file_cut_short("Error: load disc\n\nCaused by:\n    io: cut short\n");
        const auto file = RegularFile::open(path);
        const auto mapped = file->map_all();
        std::filesystem::resize_file(path, 100);
        const volatile std::uint8_t byte = mapped->bytes()[8192];
        std::fprintf(stderr, "read %d\n", byte);
        std::exit(0);
    };
    EXPECT_EXIT(read_after_cut(), testing::ExitedWithCode(1), "^Error: load disc\n\nCaused by:\n    io: cut short\n$");
}
#endif

} // namespace
} // namespace marvex
