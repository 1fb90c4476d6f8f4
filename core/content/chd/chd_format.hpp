#pragma once
// The layout of a CHD ("compressed hunks of data") file, version 5, as far as CD images need it. All
// numbers in the file are big-endian. The file starts with a 124-byte header; its logical data (the
// disc's frames of 2,448 bytes: the 2,352-byte sector, then 96 bytes of subcode) is cut into hunks of
// `hunk bytes`, each stored whole, compressed by one of four codecs, or as a reference to an earlier
// hunk; the map says which, and a chain of metadata entries describes the tracks.
#include "core/common/xa_sector.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marvex::chd {

constexpr std::uint32_t fourcc(std::string_view text)
{
    std::uint32_t value = 0;
    for (const char c : text.substr(0, 4)) {
        value = (value << 8) | static_cast<std::uint8_t>(c);
    }
    return value;
}

// Header fields: offset of each.
inline constexpr std::string_view kTag = "MComprHD";
inline constexpr std::size_t kHeaderBytes = 124; // the version 5 header
inline constexpr std::uint32_t kVersion = 5;
inline constexpr std::size_t kLengthAt = 8;
inline constexpr std::size_t kVersionAt = 12;
inline constexpr std::size_t kCompressorsAt = 16; // four FourCCs, 0 for an unused slot
inline constexpr std::size_t kCompressorSlots = 4;
inline constexpr std::size_t kLogicalBytesAt = 32;
inline constexpr std::size_t kMapOffsetAt = 40;
inline constexpr std::size_t kMetaOffsetAt = 48;
inline constexpr std::size_t kHunkBytesAt = 56;
inline constexpr std::size_t kUnitBytesAt = 60;
inline constexpr std::size_t kRawSha1At = 64; // of the logical data
inline constexpr std::size_t kSha1At = 84;    // of the logical data and the checksummed metadata
inline constexpr std::size_t kParentSha1At = 104;
inline constexpr std::size_t kSha1Bytes = 20;

// The CD codecs. Each compresses a hunk's sectors and its subcodes apart.
inline constexpr std::uint32_t kCodecCdLzma = fourcc("cdlz");    // LZMA sectors, deflate subcodes
inline constexpr std::uint32_t kCodecCdDeflate = fourcc("cdzl"); // deflate for both
inline constexpr std::uint32_t kCodecCdZstd = fourcc("cdzs");    // zstd for both
inline constexpr std::uint32_t kCodecCdFlac = fourcc("cdfl");    // FLAC sectors, deflate subcodes

// A CD frame as the logical data holds it.
inline constexpr std::size_t kFrameBytes = 2448;
inline constexpr std::size_t kFrameSectorBytes = xa::kSectorBytes;
inline constexpr std::size_t kFrameSubcodeBytes = 96;
// Each track's frames are padded with empty frames to a multiple of this.
inline constexpr std::uint32_t kTrackPadding = 4;

// The compressed map: a 16-byte header (map bytes 0-3, offset of the first hunk 4-9, CRC-16 of the
// expanded map 10-11, bit widths of a length 12, a self reference 13, a parent reference 14), then
// the bit stream.
inline constexpr std::size_t kMapHeaderBytes = 16;
// A hunk's type in the map: the stored ones, and the codes that the compressed map uses for runs and
// for references that follow the previous one.
enum MapType : std::uint8_t {
    kMapCodec0 = 0, // compressed by the header's compressor 0 (to 3)
    kMapCodec3 = 3,
    kMapStored = 4,
    kMapSelf = 5,   // a copy of an earlier hunk
    kMapParent = 6, // a hunk of the parent file
    kMapRunSmall = 7,
    kMapRunLarge = 8,
    kMapSelfSame = 9,    // self reference to the hunk the previous one named
    kMapSelfNext = 10,   // self reference to the hunk after that
    kMapParentSelf = 11, // the parent's hunk at the same place
    kMapParentSame = 12,
    kMapParentNext = 13,
};
inline constexpr std::size_t kMapTypeCodes = 16;
inline constexpr std::size_t kMapTypeMaxBits = 8;
inline constexpr std::size_t kMapEntryBytes = 12; // expanded: type, 24-bit length, 48-bit offset, CRC-16

// A metadata entry: tag (4 bytes), flags (1), length (3), offset of the next entry (8), then the data.
inline constexpr std::size_t kMetaHeaderBytes = 16;
inline constexpr std::uint8_t kMetaFlagChecksum = 0x01;
inline constexpr std::uint32_t kMetaCdTrack2 = fourcc("CHT2"); // text, with pregap and postgap
inline constexpr std::uint32_t kMetaCdTrack = fourcc("CHTR");  // text, four fields
inline constexpr std::uint32_t kMetaCdBinary = fourcc("CHCD"); // the oldest form: a binary table

} // namespace marvex::chd
