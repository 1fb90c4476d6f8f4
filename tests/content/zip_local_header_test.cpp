// Finding each entry's local header through the archive's own central directory, and only through the
// directory that matches what the ZIP reader lists.
#include "core/content/zip_local_header.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

namespace marvex {
namespace {

using test::ZipLayout;

// zlib's running CRC starts at 0. The cast narrows its unsigned long result, which is 64 bits wide
// on some systems.
std::uint32_t crc_of(const std::string& text)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

TEST(LocalHeaderOffsets, ComeFromTheDirectoryThatMatchesTheListing)
{
    // Two stored members: "a" (5 bytes) at 0, "bb" (3 bytes) after a's 30-byte header, name, Zip64 extra
    // field (20 bytes, in the Zip64 layout only) and data: at 36, or 56.
    const std::vector<test::ZipMember> members = {test::text_member("a", "hello"), test::text_member("bb", "abc")};
    // The members are stored, so the compressed sizes are the text lengths, 5 and 3.
    const ListedEntry a{crc_of("hello"), 5};
    const ListedEntry bb{crc_of("abc"), 3};
    // An end record with every count zero. The explicit length of 22 is needed because a string
    // built from the bare literal would stop at its first zero byte.
    const std::string fake_end("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    struct Case {
        const char* name;
        ZipLayout layout;
        std::vector<ListedEntry> listed;
        bool found;
    };
    // The listing decides which end record counts. With the same fake record at the end of the
    // file, listing {a, bb} must lead past it to the real directory, while an empty listing
    // matches the fake one. `bb.crc ^ 1` changes a single bit, so the entry count and sizes still
    // agree and only the checksum can rule the directory out.
    const Case cases[] = {
        {"plain", ZipLayout{}, {a, bb}, true},
        {"zip64", ZipLayout{true, {}, 0, {}}, {a, bb}, true},
        {"an empty directory's end record after the real one", ZipLayout{false, fake_end, 0, {}}, {a, bb}, true},
        {"padded", ZipLayout{false, {}, 4096, {}}, {a, bb}, true},
        {"a self-extractor's stub in front",
         ZipLayout{false, {}, 0, std::vector<std::uint8_t>(700, 0x90)},
         {a, bb},
         true},
        {"fewer entries listed", ZipLayout{}, {a}, false},
        {"more entries listed", ZipLayout{}, {a, bb, bb}, false},
        {"another CRC-32", ZipLayout{}, {a, ListedEntry{bb.crc ^ 1, 3}}, false},
        {"another compressed size", ZipLayout{true, {}, 0, {}}, {a, ListedEntry{bb.crc, 4}}, false},
        {"nothing listed: the empty directory in the comment", ZipLayout{false, fake_end, 0, {}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = test::build_zip(members, c.layout);
        const auto found = find_local_header_offsets(ArchiveBytes(bytes), c.listed);
        ASSERT_EQ(found.has_value(), c.found);
        if (c.found) {
            // Offsets count from the start of the file, stub included: with 700 bytes in front,
            // the headers are at 700 and 736.
            const std::uint64_t first = c.layout.prefix.size();
            const std::vector<std::uint64_t> offsets = {first, first + (c.layout.zip64 ? 56u : 36u)};
            // Cut to the number listed, so an empty listing expects an empty vector, which is a
            // different result from no value.
            EXPECT_EQ(*found, std::vector<std::uint64_t>(offsets.begin(), offsets.begin() + c.listed.size()));
        }
    }
}

TEST(LocalHeaderOffsets, NoneWithoutAnEndRecord)
{
    const std::vector<std::uint8_t> bytes = test::build_zip({test::text_member("a", "hello")});
    const ListedEntry a{crc_of("hello"), 5};
    // The cuts leave an empty file, a piece of the first local header, and an archive lacking only
    // its last byte.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{10}, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(find_local_header_offsets(ArchiveBytes(truncated), std::vector<ListedEntry>{a}).has_value());
    }
}

} // namespace
} // namespace marvex
