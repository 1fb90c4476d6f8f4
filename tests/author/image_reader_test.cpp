// Picture files as people have them: each form, depth and colour type read to the same pixels,
// JPEGs turned upright by their EXIF orientation, and damaged or foreign files refused in words.
#include "author/image/exif_orientation.hpp"
#include "author/image/image_io.hpp"
#include "core/video/ppm.hpp"
#include "tests/author/synthetic_images.hpp"
#include "tests/support/picture_files.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace marvex::test {
namespace {

using author::RgbImage;
using Colour = std::array<std::uint8_t, 3>;

// A flat 16 x 16 block fills whole 8 x 8 JPEG blocks even where the colour is stored at half size,
// so a JPEG of these pictures has no colour edge inside a coded block and the small tolerance of 8
// can hold.
constexpr int kBlock = 16;
// Samples are 40 or 200 only, so two different colours are 160 apart in at least one channel: a
// block in the wrong place can't pass for coding loss. Green is 40 in the even entries and 200 in
// the odd ones, which keeps a pattern in the grey forms.
constexpr std::array<Colour, 6> kColours{
    {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}, {40, 200, 200}}};

// Blocks of 16 x 16 pixels, `layout` giving each block's colour (an index into kColours) row by row.
RgbImage blocks(int columns, int rows, const std::vector<int>& layout)
{
    // `layout` needs columns x rows entries, each 0 to 5; neither is checked. The samples are
    // appended, so rows must stay the outer loop.
    RgbImage image{columns * kBlock, rows * kBlock, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // With 3 columns, the pixel at x 40, y 20 is in block row 1, column 2: entry 1 x 3 + 2
            // = 5 of the layout.
            const Colour& c = kColours[static_cast<std::size_t>(layout[(y / kBlock) * columns + x / kBlock])];
            image.rgb.insert(image.rgb.end(), c.begin(), c.end());
        }
    }
    return image;
}

// 48 x 32 pixels with every block different, so any turn or mirroring shows. The calls of
// ppm_bytes below repeat this size as plain numbers and must change with it.
const RgbImage kPicture = blocks(3, 2, {0, 1, 2, 3, 4, 5});

// What a reader should give for a grey file holding only the green samples: still three channels,
// all equal. Block 0, (200, 40, 40), becomes (40, 40, 40).
RgbImage grey_of_green(const RgbImage& image)
{
    RgbImage grey = image;
    for (std::size_t p = 0; p < grey.rgb.size(); p += 3) {
        grey.rgb[p] = grey.rgb[p + 2] = grey.rgb[p + 1];
    }
    return grey;
}

// The largest difference of any sample, or -1 when the sizes differ.
int largest_difference(const RgbImage& a, const RgbImage& b)
{
    // -1 also passes an upper limit such as "at most 8", so the callers check for at least 0 as
    // well.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
        return -1;
    }
    int worst = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        // Both samples are promoted to int before the subtraction, so 40 - 200 is -160 and does
        // not wrap.
        worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
    }
    return worst;
}

std::vector<std::uint8_t> text_bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A Netpbm file: the header, then each sample of `image` (grey: the green one) scaled to `maxval`,
// binary (one or two bytes) or as decimal text.
std::vector<std::uint8_t> netpbm(const RgbImage& image, char kind, int maxval)
{
    // The kind is the digit after the P: 2 and 3 are decimal text, 5 and 6 binary; 2 and 5 are
    // grey, 3 and 6 RGB.
    const bool grey = kind == '2' || kind == '5';
    const bool plain = kind == '2' || kind == '3';
    // The comment line puts a `#` between the magic number and the size, which the reader has to
    // skip in each of these files.
    std::string header = std::string("P") + kind + "\n# made by the test\n" + std::to_string(image.width) + " " +
                         std::to_string(image.height) + "\n" + std::to_string(maxval) + "\n";
    std::vector<std::uint8_t> out = text_bytes(header);
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        if (grey && i % 3 != 1) {
            continue;
        }
        // Rounded to the nearest step: 200 at maxval 1000 is 784.3, stored as 784, and reads back
        // as 199.9, so 200. At maxval 15 it is 11.8, stored as 12, and reads back as 204.
        const auto v = static_cast<unsigned>(std::lround(image.rgb[i] * maxval / 255.0));
        if (plain) {
            const auto t = text_bytes(std::to_string(v) + (i % 12 == 11 ? "\n" : " "));
            out.insert(out.end(), t.begin(), t.end());
        } else if (maxval > 255) {
            // Above 255 Netpbm stores two bytes a sample, the high one first: 784 is 0x03 0x10.
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v));
        } else {
            out.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return out;
}

TEST(ImageReader, EveryFormDepthAndColourTypeGivesThePicture)
{
    // Each sample goes from sRGB to linear light, is scaled by 128/255 and goes back. A 200
    // becomes 147, where scaling the stored value itself would give 100, far outside the tolerance
    // of 2.
    RgbImage half_covered = kPicture; // RGBA at alpha 128 over black, composited in linear light
    for (auto& v : half_covered.rgb) {
        const double c = v / 255.0;
        const double linear = (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)) * 128.0 / 255.0;
        v = static_cast<std::uint8_t>(
            std::lround(255.0 * (linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055)));
    }
    const RgbImage grey = grey_of_green(kPicture);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        RgbImage expected;
        int tolerance;
    };
    // Tolerance 0 is for forms that lose nothing; maxval 65535 is one, being 257 x 255. Maxval 15
    // has steps of 17, so rounding can move a sample by 8.5, hence 9. The JPEGs are lossy and get
    // 8.
    const std::vector<Case> cases = {
        {"PPM P6, maxval 255", ppm_bytes(kPicture.rgb, 48, 32), kPicture, 0},
        {"PPM P6, maxval 65535", netpbm(kPicture, '6', 65535), kPicture, 0},
        {"PPM P3 plain, maxval 255", netpbm(kPicture, '3', 255), kPicture, 0},
        {"PGM P5, maxval 255", netpbm(kPicture, '5', 255), grey, 0},
        {"PGM P5, maxval 1000", netpbm(kPicture, '5', 1000), grey, 1},
        {"PGM P2 plain, maxval 15", netpbm(kPicture, '2', 15), grey, 9},
        {"PNG 8-bit RGB", png_file(kPicture, PngForm::Rgb8), kPicture, 0},
        {"PNG 8-bit grey", png_file(kPicture, PngForm::Grey8), grey, 0},
        {"PNG 16-bit RGB", png_file(kPicture, PngForm::Rgb16), kPicture, 0},
        {"PNG palette", png_file(kPicture, PngForm::Palette), kPicture, 0},
        {"PNG RGBA, opaque", png_file(kPicture, PngForm::Rgba8, 255), kPicture, 0},
        {"PNG RGBA, half transparent", png_file(kPicture, PngForm::Rgba8, 128), half_covered, 2},
        {"JPEG RGB", jpeg_file(kPicture), kPicture, 8},
        {"JPEG grey", jpeg_file(kPicture, 0, JpegColour::Grey), grey, 8},
        {"JPEG with EXIF orientation 1", jpeg_file(kPicture, 1), kPicture, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = author::decode_image(c.file);
        // Stops the whole test on a refusal, as the lines below dereference the picture.
        ASSERT_TRUE(image.has_value()) << image.error();
        const int difference = largest_difference(*image, c.expected);
        EXPECT_GE(difference, 0) << "size " << image->width << " x " << image->height;
        EXPECT_LE(difference, c.tolerance);
    }
}

// The stored picture is 3 x 2 blocks numbered 0 1 2 / 3 4 5; each orientation shows them as EXIF
// says a viewer turns them, written out by hand.
TEST(ImageReader, JpegIsTurnedUprightByItsExifOrientation)
{
    struct Case {
        int orientation;
        int columns;
        std::vector<int> shown;
    };
    // Orientations 5 to 8 swap the sides, so three columns become two. For 6, a quarter turn
    // clockwise, the stored left column read upwards (3, 0) is the new top row, then 4, 1 and 5,
    // 2.
    const std::vector<Case> cases = {
        {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}}, {4, 3, {3, 4, 5, 0, 1, 2}},
        {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}}, {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}},
    };
    for (const Case& c : cases) {
        // The same number is stored in either TIFF byte order, and both must turn the picture
        // alike.
        for (const bool big_endian : {false, true}) {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (big_endian ? ", MM" : ", II"));
            auto image = author::decode_image(jpeg_file(kPicture, c.orientation, JpegColour::Rgb, big_endian));
            ASSERT_TRUE(image.has_value()) << image.error();
            // Two columns give 6 / 2 = 3 rows, so the expected picture is 32 x 48. An unturned one
            // has the wrong size and comes out as -1.
            const RgbImage expected = blocks(c.columns, 6 / c.columns, c.shown);
            EXPECT_LE(largest_difference(*image, expected), 8);
            EXPECT_GE(largest_difference(*image, expected), 0);
        }
    }
}

// EXIF blocks that are not what they seem leave the picture as stored; nothing is read outside them.
TEST(ImageReader, ExifOrientationIsReadOnlyFromAWholeBlock)
{
    // The offsets below count from the 6-byte Exif prefix: an 8-byte TIFF header, a 2-byte entry
    // count, then entries of 12 bytes. They hold for the little-endian form, where the low byte
    // comes first.
    const auto good = exif_payload(6, false);
    std::vector<std::uint8_t> wrong_type = good;
    // Skips the prefix, the header with the count, the first entry and the second entry's 2-byte
    // tag, which leaves the low byte of its type.
    wrong_type[6 + 10 + 12 + 2] = 4; // the orientation entry as a LONG
    std::vector<std::uint8_t> far_directory = good;
    far_directory[6 + 4] = 0xF0; // IFD0 offset past the end
    std::vector<std::uint8_t> many_entries = good;
    many_entries[6 + 8] = 0xFF; // 255 entries, two of which are there
    std::vector<std::uint8_t> not_tiff = good;
    not_tiff[6] = 'X';
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        int orientation;
    };
    // Whatever can't be used gives 1, the picture as stored. An overlong entry count alone is not
    // a reason for that: the orientation is found among the entries present.
    const std::vector<Case> cases = {
        {"little-endian", good, 6},
        {"big-endian", exif_payload(8, true), 8},
        {"value 9", exif_payload(9, false), 1},
        {"value 0", exif_payload(0, false), 1},
        {"a LONG, not a SHORT", wrong_type, 1},
        {"directory past the end", far_directory, 1},
        {"more entries than there are (the orientation is among those there)", many_entries, 6},
        {"cut inside the orientation entry", std::vector<std::uint8_t>(good.begin(), good.end() - 8), 1},
        {"no TIFF byte order", not_tiff, 1},
        {"not EXIF (XMP)", text_bytes("http://ns.adobe.com/xap/1.0/"), 1},
        {"empty", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(author::exif_orientation(c.payload), c.orientation);
    }
}

// A fuzzer's find: a 6 x 4 palette PNG whose sPLT chunk says it holds 1.9 GB, which libpng would
// have allocated before reading.
const std::vector<std::uint8_t> kHugeChunkPng{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x06, 0x00, 0x00, 0x00, 0x04, 0x08, 0x03, 0x00, 0x00, 0x00, 0x9a, 0xda, 0xbe, 0x71, 0x00, 0x00, 0x00,
    0x01, 0x73, 0x52, 0x47, 0x42, 0x00, 0xae, 0x70, 0x69, 0x63, 0x74, 0x75, 0x72, 0x65, 0x73, 0x50, 0x4c, 0x54,
    0x45, 0x00, 0x0b, 0x16, 0x21, 0x2c, 0x37, 0x42, 0x4d, 0x58, 0x63, 0x6e, 0x79, 0x84, 0x8f, 0x9a, 0xa5, 0xb0,
    0xbb, 0xc6, 0xd1, 0xdc, 0xe7, 0xf2, 0xfd, 0x08, 0x13, 0x1e, 0x29, 0x34, 0x3f, 0x4a, 0x55, 0x60, 0x6b, 0x76,
    0x81, 0x8c, 0x97, 0xa2, 0xad, 0xb8, 0xc3, 0xce, 0xd9, 0xe4, 0xef, 0xfa, 0x05, 0x10, 0x1b, 0x26, 0x31, 0x3c,
    0x47, 0x52, 0x5d, 0x68, 0x73, 0x7e, 0x89, 0x94, 0x9f, 0xaa, 0xb5, 0xc0, 0xcb, 0xd6, 0xe1, 0xec, 0xf7, 0x02,
    0x0d, 0xfe, 0xce, 0x9d, 0xb8, 0x00, 0x00, 0x00, 0x24, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x45, 0x78, 0x69,
    0x5f, 0x00, 0x00, 0x63, 0x65, 0x60, 0x63, 0xe7, 0xe0, 0x8f, 0x9a, 0xa5, 0xb0, 0xbb, 0xc6, 0xd1, 0xdc, 0x10,
    0x64, 0x10, 0x12, 0x16, 0x69, 0x74, 0x65, 0x6d, 0x22, 0x3a, 0x20, 0x22, 0xae, 0x42, 0x60, 0x82,
};

TEST(ImageReader, DamagedAndForeignFilesAreRefusedInWords)
{
    const auto jpeg = jpeg_file(kPicture);
    // Markers where the entropy-coded data of a picture of noise (which is most of its file) should be.
    std::vector<std::uint8_t> smeared = jpeg_file(synthetic_images()[4].image);
    // The picture is taken by its place in the list, so a reordered list fails here and not with a
    // puzzling decoder message.
    ASSERT_EQ(synthetic_images()[4].name, "noise");
    for (std::size_t i = smeared.size() / 2; i < smeared.size() / 2 + 40; ++i) {
        smeared[i] = 0xFF;
    }
    auto png = png_file(kPicture, PngForm::Rgb8);
    std::vector<std::uint8_t> bad_crc = png;
    // The signature takes 8 bytes, the chunk's length and type 4 each and its data 13, so its CRC
    // starts at byte 29. Flipping one bit is sure to make it wrong.
    bad_crc[29] ^= 0x01; // the IHDR chunk's CRC
    const auto ppm = ppm_bytes(kPicture.rgb, 48, 32);
    // Only the width is over its limit; 200,000 pixels are far below 120 million. No pixels
    // follow, so the expected message also shows that the size is checked before the data.
    const auto huge = text_bytes("P6\n20000 10\n255\n");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::string error;
    };
    // The PNG messages count what is left for a chunk's data after its 12 bytes of length, type
    // and CRC: cut at 30 bytes, the chunk at byte 8 has 30 - 8 - 12 = 10. An empty IEND is those
    // 12 bytes alone, so dropping the last 12 removes just that chunk. PPM samples are numbered
    // from 0, so the 101 is sample 1.
    const std::vector<Case> cases = {
        {"JPEG cut in half",
         {jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)},
         "JPEG: Premature end of JPEG file"},
        {"JPEG with damaged data", smeared, "JPEG: Corrupt JPEG data: premature end of data segment"},
        {"JPEG header only", {0xFF, 0xD8, 0xFF}, "JPEG: Premature end of JPEG file"},
        {"PNG with a bad CRC", bad_crc, "PNG: IHDR: CRC error"},
        {"PNG cut short inside its header",
         {png.begin(), png.begin() + 30},
         "PNG: the chunk at byte 8 says it holds 13 bytes, but the file ends 10 bytes later: the file is cut short "
         "or damaged"},
        {"PNG cut after a chunk",
         {png.begin(), png.end() - 12},
         "PNG: the file ends before its last chunk (IEND): it is cut short"},
        {"PNG with a chunk of 1.9 GB", kHugeChunkPng,
         "PNG: the chunk at byte 46 says it holds 1953854053 bytes, but the file ends 120 bytes later: the file is "
         "cut short or damaged"},
        {"PPM cut short", {ppm.begin(), ppm.begin() + 100}, "PPM/PGM: the pixel data is cut short"},
        {"PPM with a sample above its maximum", text_bytes("P3 1 1 100 50 101 0"),
         "PPM/PGM: sample 1 is missing or above the maximum value 100"},
        {"PPM with maxval 0", text_bytes("P6 1 1 0 abc"), "PPM/PGM: a maximum value of 0 is not read (1 to 65535)"},
        {"PPM too large", huge,
         "PPM/PGM: a picture of 20000 x 10 pixels is not read (at most 16384 a side and 120 million in all)"},
        {"GIF", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
         "not a picture in a form that is read (JPEG, PNG, PPM or PGM)"},
        {"text", text_bytes("holiday notes"), "not a picture in a form that is read (JPEG, PNG, PPM or PGM)"},
        {"empty", {}, "not a picture in a form that is read (JPEG, PNG, PPM or PGM)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = author::decode_image(c.file);
        ASSERT_FALSE(image.has_value());
        // The whole text is compared, including the words after "JPEG:" and "PNG:" that come from
        // the decoding libraries, so a change of wording there fails this test too.
        EXPECT_EQ(image.error(), c.error);
    }
}

} // namespace
} // namespace marvex::test
