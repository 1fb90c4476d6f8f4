/*
 * Turns the first bytes of a file into a `ChdHeader`, or into a message that says why the file
 * cannot be read. `parse_header` starts with `check_version`, which also proves that the whole
 * header is present, so the later loads at fixed offsets need no bounds checks. It then refuses
 * parents and unknown codecs, copies the fields and has `check_sizes` judge them. The hunk count
 * comes last, because it is derived from sizes that must have passed.
 */
#include "core/content/chd/chd_header.hpp"

#include "core/common/byte_order.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace marvex::chd {
namespace {

// Zero, the mark of an unused slot, is no codec here; the caller tests for it first.
bool is_cd_codec(std::uint32_t codec)
{
    return codec == kCodecCdLzma || codec == kCodecCdDeflate || codec == kCodecCdZstd || codec == kCodecCdFlac;
}

Result<void, ContentError> check_version(std::span<const std::uint8_t> bytes)
{
    // The size is tested first because `equal` reads as many bytes as the tag has. The version
    // field ends at byte 16, so 16 bytes are enough to go on.
    const bool tagged = bytes.size() >= kTag.size() && std::equal(kTag.begin(), kTag.end(), bytes.begin());
    if (!tagged || bytes.size() < kVersionAt + 4) {
        return fail(ContentError::chd("not a CHD file"));
    }
    const auto version = static_cast<std::uint32_t>(load_be(bytes.data() + kVersionAt, 4));
    // The version is judged before the header's length, so that an older file gets the advice on
    // converting it and not a complaint about its length. Version 0 falls through to the unknown
    // ones.
    if (version >= 1 && version < kVersion) {
        return fail(ContentError::chd(fmt::format(
            "CHD version {} is not read; convert it to version 5 with \"chdman copy -i OLD.chd -o NEW.chd\"",
            version)));
    }
    if (version != kVersion) {
        return fail(ContentError::chd(fmt::format("unknown CHD version {}", version)));
    }
    const auto length = static_cast<std::uint32_t>(load_be(bytes.data() + kLengthAt, 4));
    if (length != kHeaderBytes) {
        return fail(ContentError::chd(fmt::format("bad header length {} (version 5 has {})", length, kHeaderBytes)));
    }
    // Once this has passed, every header field can be loaded without a further check.
    if (bytes.size() < kHeaderBytes) {
        return fail(ContentError::chd(
            fmt::format("truncated file (the header needs {} bytes, the file has {})", kHeaderBytes, bytes.size())));
    }
    return {};
}

Result<void, ContentError> check_sizes(const ChdHeader& header, const ChdLimits& limits)
{
    if (header.unit_bytes != kFrameBytes) {
        return fail(ContentError::chd(
            fmt::format("not a CD image (units of {} bytes; a CD's frames have {})", header.unit_bytes, kFrameBytes)));
    }
    // Zero needs its own test, as 0 % 2448 is 0 and the size is a divisor later. Under the default
    // limit the largest size accepted is 428 frames, 1,047,744 bytes.
    if (header.hunk_bytes == 0 || header.hunk_bytes > limits.max_hunk_bytes || header.hunk_bytes % kFrameBytes != 0) {
        return fail(ContentError::chd(fmt::format("bad hunk size {} (a whole number of {}-byte frames, at most {})",
                                                  header.hunk_bytes, kFrameBytes, limits.max_hunk_bytes)));
    }
    // With the default limit of 2 GiB and hunks of one frame, this keeps the count to at most
    // 877,241 hunks.
    if (header.logical_bytes == 0 || header.logical_bytes > limits.max_logical_bytes) {
        return fail(ContentError::chd(
            fmt::format("bad logical size {} (at most {})", header.logical_bytes, limits.max_logical_bytes)));
    }
    return {};
}

} // namespace

std::string fourcc_text(std::uint32_t value)
{
    std::string text;
    // From the high byte down, the order in which `fourcc` packs them: 0x63646c7a gives "cdlz".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((value >> shift) & 0xFF);
        // A space counts as unprintable too. Where `char` is signed, bytes from 0x80 are negative
        // and fail the first comparison, so they also lead to the hexadecimal form.
        if (c < 0x21 || c > 0x7E) {
            return fmt::format("0x{:08x}", value);
        }
        text += c;
    }
    return text;
}

Result<ChdHeader, ContentError> parse_header(std::span<const std::uint8_t> bytes, const ChdLimits& limits)
{
    if (auto checked = check_version(bytes); !checked) {
        return fail(std::move(checked.error()));
    }
    const std::uint8_t* at = bytes.data();
    // A hash of zeros stands for no parent; any other byte means that the file depends on another
    // one.
    if (std::any_of(at + kParentSha1At, at + kParentSha1At + kSha1Bytes, [](std::uint8_t b) { return b != 0; })) {
        return fail(ContentError::chd("needs a parent CHD (this file holds only the differences from another "
                                      "image); make a whole one with \"chdman copy\" and its parent"));
    }
    ChdHeader header;
    // Unused slots keep their place, since a map entry names its compressor by slot number.
    for (std::size_t slot = 0; slot < kCompressorSlots; ++slot) {
        header.compressors[slot] = static_cast<std::uint32_t>(load_be(at + kCompressorsAt + 4 * slot, 4));
        if (header.compressors[slot] != 0 && !is_cd_codec(header.compressors[slot])) {
            return fail(ContentError::chd(fmt::format("unknown codec '{}' (a CD image uses cdlz, cdzl, cdzs or cdfl)",
                                                      fourcc_text(header.compressors[slot]))));
        }
    }
    header.logical_bytes = load_be(at + kLogicalBytesAt, 8);
    header.map_offset = load_be(at + kMapOffsetAt, 8);
    header.meta_offset = load_be(at + kMetaOffsetAt, 8);
    header.hunk_bytes = static_cast<std::uint32_t>(load_be(at + kHunkBytesAt, 4));
    header.unit_bytes = static_cast<std::uint32_t>(load_be(at + kUnitBytesAt, 4));
    std::copy_n(at + kRawSha1At, kSha1Bytes, header.raw_sha1.begin());
    // Has to come before the division below, which needs a hunk size other than zero. That
    // division rounds up: 20,000 logical bytes in hunks of 19,584 make 2 hunks, the second only
    // partly used.
    if (auto checked = check_sizes(header, limits); !checked) {
        return fail(std::move(checked.error()));
    }
    // logical_bytes <= 2^32 or so and hunk_bytes >= 2448: the count fits 32 bits.
    header.hunk_count = static_cast<std::uint32_t>((header.logical_bytes + header.hunk_bytes - 1) / header.hunk_bytes);
    return header;
}

} // namespace marvex::chd
