/*
 * Checks how disc images are built from one block of bytes or from a list of cue tracks, and how
 * content errors are worded. A single block is classified by its length alone and then read by
 * sector number. An image made from tracks has no such block, so its sectors are read through a
 * track instead. The sector fixtures hold the sector's index in their first byte, which lets a
 * read prove that it landed on the right sector.
 */
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

namespace marvex {
namespace {

using test::sector_bytes;

std::vector<std::uint8_t> zeros(std::size_t length)
{
    return std::vector<std::uint8_t>(length, 0);
}

// The error kind is compared only when no image kind is expected, so successful cases leave it at
// its default.
struct ClassifyCase {
    std::size_t length;
    std::optional<ImageKind> kind; // none: fails
    std::uint32_t sectors;         // sector count, or the carried length's low part when failing
    ContentError::Kind error = ContentError::Kind::BadDiscSize;
};

TEST(ImageFromBytes, ClassifiesByLength)
{
    // 301,056 is the smallest length that both sizes divide: 128 sectors of 2,352 bytes or 147 of
    // 2,048. It pins down which size is tried first.
    const ClassifyCase cases[] = {
        {0, std::nullopt, 0, ContentError::Kind::Empty},
        {2352, ImageKind::Raw2352, 1},
        {2048, ImageKind::Iso2048, 1},
        {4096, ImageKind::Iso2048, 2},
        {2353, std::nullopt, 0},
        {1000, std::nullopt, 0},
        {301056, ImageKind::Raw2352, 128}, // a multiple of both sizes is raw
        {2352 * 10, ImageKind::Raw2352, 10},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.length);
        auto image = image_from_bytes(zeros(c.length));
        if (!c.kind) {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error().kind(), c.error);
            // Only the size error is asked for its length; an empty input is reported by its own
            // kind.
            if (c.error == ContentError::Kind::BadDiscSize) {
                EXPECT_EQ(image.error().length(), c.length);
            }
            continue;
        }
        ASSERT_TRUE(image) << image.error().to_string();
        EXPECT_EQ(image->kind(), *c.kind);
        EXPECT_EQ(image->sector_count(), c.sectors);
        ASSERT_TRUE(image->data());
        EXPECT_EQ(image->data()->raw_sectors, *c.kind == ImageKind::Raw2352);
        EXPECT_TRUE(image->tracks().empty());
    }
}

TEST(ImageFromBytes, SectorReadsStopAtTheEnd)
{
    // Ten sectors of one size are not a multiple of the other (23,520 against 2,048, and 20,480
    // against 2,352), so each image is classified as intended.
    for (const std::size_t size : {xa::kSectorBytes, xa::kForm1Bytes}) {
        auto image = image_from_bytes(sector_bytes(10, size));
        ASSERT_TRUE(image);
        for (LBA lba = 0; lba < 10; ++lba) {
            const auto sector = image->sector(lba);
            ASSERT_TRUE(sector);
            EXPECT_EQ(sector->size(), size);
            EXPECT_EQ((*sector)[0], lba); // the whole stored sector, from its first byte
        }
        EXPECT_FALSE(image->sector(10));
        // The largest 32-bit number catches a bounds check that adds one first: the sum would wrap
        // to 0 and pass.
        EXPECT_FALSE(image->sector(0xFFFFFFFF));
    }
}

TEST(MakeTrack, AcceptsWholeRawSectorsOnly)
{
    // A track may be empty, unlike a whole image, where zero bytes are an error.
    auto empty = make_track({}, 3);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->sector_count, 0u);
    EXPECT_EQ(empty->number, 3);

    auto two = make_track(zeros(2 * 2352), 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->sector_count, 2u);

    auto bad = make_track(zeros(2353), 1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "unsupported disc size 2353");
}

// Takes the value without checking it, which holds because the length is a whole number of raw
// sectors.
DiscTrack track(std::uint32_t sectors, std::uint8_t number)
{
    return *make_track(sector_bytes(sectors, xa::kSectorBytes), number);
}

TEST(ImageFromTracks, EmptyListIsNoTracks)
{
    auto image = image_from_tracks({});
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().to_string(), "cue parse: no tracks");
}

TEST(ImageFromTracks, TrackOperations)
{
    std::vector<DiscTrack> tracks;
    tracks.push_back(track(100, 1));
    tracks.push_back(track(200, 2));
    tracks.push_back(track(300, 3));
    auto image = image_from_tracks(std::move(tracks));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->kind(), ImageKind::CueTracks);
    EXPECT_FALSE(image->data());
    EXPECT_FALSE(image->sector(0));
    // A start is the sum of the sectors in the tracks listed before it: 100 + 200 = 300 for track
    // 3. An unknown number passes over every track and gives 100 + 200 + 300 = 600.
    EXPECT_EQ(image->track_start_lba(1), 0u);
    EXPECT_EQ(image->track_start_lba(3), 300u);
    EXPECT_EQ(image->track_start_lba(9), 600u); // no such number: all tracks
    // Addresses are compared, so the lookup must return the image's own track and not a copy. The
    // pointer is therefore of use only while the image lives.
    EXPECT_EQ(image->track_by_number(2), &image->tracks()[1]);
    EXPECT_EQ(image->track_by_number(9), nullptr);
    EXPECT_EQ(image->stream_track(), &image->tracks()[2]);

    const DiscTrack& second = image->tracks()[1];
    ASSERT_TRUE(DiscImage::track_sector(second, 199));
    // Index 199 is the last of this track's 200 sectors and still fits in the one byte that marks
    // it.
    EXPECT_EQ((*DiscImage::track_sector(second, 199))[0], 199);
    EXPECT_FALSE(DiscImage::track_sector(second, 200));
}

TEST(ImageFromTracks, EqualLengthsAndSharedNumbers)
{
    std::vector<DiscTrack> tracks;
    // Number 0 is what the cue parser gives a FILE without a TRACK, so several tracks can share
    // it. Lookup by number then takes the first match, while the choice of the longest track takes
    // the last among equals.
    tracks.push_back(track(5, 0));
    tracks.push_back(track(7, 0));
    tracks.push_back(track(7, 0));
    auto image = image_from_tracks(std::move(tracks));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->stream_track(), &image->tracks()[2]); // the last of the longest
    EXPECT_EQ(image->track_by_number(0), &image->tracks()[0]);
    EXPECT_EQ(image->track_start_lba(0), 0u);
}

TEST(ContentError, DisplayAndDebugTexts)
{
    struct Case {
        ContentError error;
        const char* display;
        const char* debug;
    };
    // The debug form puts text in quotes and escapes quotes inside it with a backslash, while the
    // display form leaves them bare. A length is printed without quotes, and errors that carry
    // nothing show just their name.
    const Case cases[] = {
        {ContentError::io("No such file or directory"), "io: No such file or directory",
         "Io(\"No such file or directory\")"},
        {ContentError::empty(), "empty content", "Empty"},
        {ContentError::bad_disc_size(2353), "unsupported disc size 2353", "BadDiscSize(2353)"},
        {ContentError::cue("empty FILE name"), "cue parse: empty FILE name", "Cue(\"empty FILE name\")"},
        {ContentError::missing_bin("d/a.bin"), "missing bin for cue track: d/a.bin", "MissingBin(\"d/a.bin\")"},
        {ContentError::zip("x.zip: bad"), "zip: x.zip: bad", "Zip(\"x.zip: bad\")"},
        {ContentError::missing_zip_entry("a \"b\" (in x.zip)"), "missing zip entry for cue track: a \"b\" (in x.zip)",
         "MissingZipEntry(\"a \\\"b\\\" (in x.zip)\")"},
        {ContentError::no_disc_in_zip(), "no disc image in zip", "NoDiscInZip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.display);
        EXPECT_EQ(c.error.debug_string(), c.debug);
    }
}

} // namespace
} // namespace marvex
