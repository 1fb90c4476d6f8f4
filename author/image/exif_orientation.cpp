/*
 * Finds how a JPEG's pixels are turned and puts them upright. exif_orientation walks the first
 * TIFF directory of an Exif payload through TiffBytes, which deals with byte order and bounds, and
 * falls back to upright for data it can't use. orient_upright takes the resulting number and
 * copies the pixels into their shown places; the number is all that passes between the two.
 */
#include "author/image/exif_orientation.hpp"

#include <cstring>
#include <optional>

namespace marvex::author {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kExifPrefixBytes = 6; // "Exif\0\0"
constexpr std::size_t kIfdEntryBytes = 12;  // tag, type, count, value or offset

// The TIFF structure's fields, in its own byte order ("II" little, "MM" big).
class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool big_endian) : m_bytes(bytes), m_big(big_endian) {}

    // Reads `width` bytes (at most 4, to fit the result) as an unsigned number, or nothing when
    // they pass the end. Little-endian bytes are taken last to first so that one shift loop serves
    // both orders: 2A 00 is read as 00, then 2A, giving 42.
    std::optional<std::uint32_t> field(std::size_t at, std::size_t width) const
    {
        // Subtracting after the first test avoids the wrap-around that `at + width` could have.
        if (at > m_bytes.size() || m_bytes.size() - at < width) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint8_t byte = m_bytes[m_big ? at + i : at + width - 1 - i];
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_big;
};

} // namespace

int exif_orientation(std::span<const std::uint8_t> app1)
{
    // The 8 bytes are the TIFF header: byte order, the number 42 and the directory's offset.
    // Requiring them here is what allows the unchecked reads of the order mark and the offset
    // below.
    if (app1.size() < kExifPrefixBytes + 8 || std::memcmp(app1.data(), "Exif\0\0", kExifPrefixBytes) != 0) {
        return kUprightOrientation;
    }
    const auto tiff_bytes = app1.subspan(kExifPrefixBytes);
    const bool little = tiff_bytes[0] == 'I' && tiff_bytes[1] == 'I';
    const bool big = tiff_bytes[0] == 'M' && tiff_bytes[1] == 'M';
    const TiffBytes tiff(tiff_bytes, big);
    if ((!little && !big) || tiff.field(2, 2) != 42u) {
        return kUprightOrientation;
    }
    // The offset counts from the TIFF header, not from the start of the payload.
    const std::size_t ifd = *tiff.field(4, 4);
    const auto count = tiff.field(ifd, 2);
    if (!count) {
        return kUprightOrientation;
    }
    for (std::size_t i = 0; i < *count; ++i) {
        // The entries follow the 2-byte count: with the directory at 8, they start at 10, 22, 34
        // and so on.
        const std::size_t entry = ifd + 2 + i * kIfdEntryBytes;
        const auto tag = tiff.field(entry, 2);
        const auto type = tiff.field(entry + 2, 2);
        const auto values = tiff.field(entry + 4, 4);
        const auto value = tiff.field(entry + 8, 2); // a single SHORT sits in the first two value bytes
        if (!tag || !type || !values || !value) {
            break; // the directory runs past the payload
        }
        // The first orientation entry decides, even when its value can't be used.
        if (*tag == kOrientationTag) {
            const bool usable = *type == kTypeShort && *values == 1 && *value >= 1 && *value <= 8;
            return usable ? static_cast<int>(*value) : kUprightOrientation;
        }
    }
    return kUprightOrientation;
}

// Goes over the shown pixels and looks up the stored one for each, so every output pixel is set
// exactly once. `image.rgb` must hold width x height x 3 bytes.
RgbImage orient_upright(const RgbImage& image, int orientation)
{
    if (orientation < 2 || orientation > 8) {
        return image;
    }
    // Orientations 5 to 8 swap the sides: 4 x 3 stored becomes 3 x 4 shown.
    const bool transposed = orientation >= 5;
    const int w = image.width;
    const int h = image.height;
    RgbImage out{transposed ? h : w, transposed ? w : h, std::vector<std::uint8_t>(image.rgb.size())};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The stored pixel shown at (x, y).
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            // With 4 x 3 stored, the shown top left (0, 0) comes from (0, 2), the stored bottom
            // left: a quarter turn clockwise.
            case 6:
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            default:
                sx = w - 1 - y, sy = x;
                break; // 8
            }
            const std::size_t from = (static_cast<std::size_t>(sy) * w + sx) * 3;
            std::memcpy(&out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3], &image.rgb[from], 3);
        }
    }
    return out;
}

} // namespace marvex::author
