/*
 * Walks the chain of metadata entries from the header's first offset and gathers the CD tracks it
 * describes into one list. For each entry read_tracks reads the fixed header, and only track tags
 * go on to add_entry_tracks, which reads the body and parses it as text or as a binary table. The
 * tracks of the whole chain collect in one vector, which is sorted and checked for unbroken
 * numbering after the last entry. The first failure ends the reading, so a caller gets a complete
 * list or an error.
 */
#include "core/content/chd/chd_tracks.hpp"

#include "core/common/ascii_text.hpp"
#include "core/common/byte_order.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace marvex::chd {
namespace {

// Bounds both the binary table's count and a text entry's TRACK number, so either fits the 8-bit
// ChdTrack::number.
constexpr std::size_t kMaxTracks = 99;
constexpr std::size_t kMaxEntries = 1024;         // a chain longer than this is a loop
constexpr std::uint32_t kMaxTrackTextBytes = 256; // a CHT2 text is about 100 bytes
// The binary form: a 32-bit track count, then six 32-bit fields for each of 99 tracks.
constexpr std::size_t kBinaryTrackFields = 6;
// 4 + 99 x 6 x 4 = 2380 bytes: the table has room for 99 tracks however many it counts.
constexpr std::size_t kBinaryBytes = 4 + kMaxTracks * kBinaryTrackFields * 4;
// The position in this array is the type number stored in the file, so the order must not change.
constexpr std::array<std::string_view, 8> kBinaryTypes{"MODE1",       "MODE1_RAW",      "MODE2",     "MODE2_FORM1",
                                                       "MODE2_FORM2", "MODE2_FORM_MIX", "MODE2_RAW", "AUDIO"};
// Caps frames and gaps alike. Even 99 tracks of 2^24 frames add up to less than 2^31.
constexpr std::uint32_t kMaxFrames = 1u << 24;

// "KEY:value" as the next space-separated field, or none.
std::optional<std::string_view> field(std::string_view& text, std::string_view key)
{
    // With no space left, find gives npos and the minimum turns it into the rest of the text.
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view token = text.substr(0, end);
    // The token is used up even when its key does not match, so fields must be asked for in the
    // order they are written, and a failed one cannot be tried again under another key.
    text.remove_prefix(std::min(end + 1, text.size()));
    // The length test comes first so that token[key.size()] exists. "TYPE:" passes with an empty
    // value; "TYPE" does not.
    if (token.size() <= key.size() || token.substr(0, key.size()) != key || token[key.size()] != ':') {
        return std::nullopt;
    }
    return token.substr(key.size() + 1);
}

std::optional<std::uint32_t> number_field(std::string_view& text, std::string_view key, std::uint32_t max)
{
    const auto value = field(text, key);
    const auto number = value ? parse_decimal(*value, max) : std::nullopt;
    return number ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*number)) : std::nullopt;
}

Result<std::vector<ChdTrack>, ContentError> parse_binary_tracks(std::span<const std::uint8_t> bytes)
{
    // Older writers stored the table in their own byte order: the track count tells which it is.
    const std::uint32_t big_count = static_cast<std::uint32_t>(load_be(bytes.data(), 4));
    // A little-endian count of 2 is stored as 02 00 00 00 and reads as 33,554,432 in big-endian
    // order, far above 99, so the table is taken as little-endian. A count of 0 reads the same in
    // both orders and is refused below.
    const bool little = big_count == 0 || big_count > kMaxTracks;
    const auto field_at = [&](std::size_t index) {
        return static_cast<std::uint32_t>(little ? load_le(bytes.data() + 4 * index, 4)
                                                 : load_be(bytes.data() + 4 * index, 4));
    };
    const std::uint32_t count = field_at(0);
    if (count == 0 || count > kMaxTracks) {
        return fail(ContentError::chd(fmt::format("bad metadata (a binary table of {} tracks)", count)));
    }
    std::vector<ChdTrack> tracks;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Word 0 is the count, so track 1 starts at word 1 and track 2 at word 7. The 99th ends at
        // word 594, the last of the 2380 bytes that add_entry_tracks makes sure of.
        const std::size_t base = 1 + i * kBinaryTrackFields;
        const std::uint32_t type = field_at(base);
        // The type is checked before it indexes kBinaryTypes.
        if (type >= kBinaryTypes.size() || field_at(base + 4) > kMaxFrames) {
            return fail(ContentError::chd(fmt::format("bad metadata (binary track {} is damaged)", i + 1)));
        }
        ChdTrack track;
        track.number = static_cast<std::uint8_t>(i + 1);
        track.type = kBinaryTypes[type];
        track.frames = field_at(base + 4);
        tracks.push_back(track);
    }
    return tracks;
}

struct MetaEntry {
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    std::uint64_t next = 0;
};

Result<MetaEntry, ContentError> read_entry_header(const ChdSource& source, std::uint64_t offset)
{
    std::array<std::uint8_t, kMetaHeaderBytes> head{};
    if (auto read = source.read(offset, head, "a metadata entry"); !read) {
        return fail(std::move(read.error()));
    }
    // The tag is in bytes 0 to 3, the 24-bit length in bytes 5 to 7 and the next entry's offset in
    // bytes 8 to 15, all big-endian. Byte 4 is not part of the length and is skipped.
    return MetaEntry{static_cast<std::uint32_t>(load_be(head.data(), 4)),
                     static_cast<std::uint32_t>(load_be(head.data() + 5, 3)), load_be(head.data() + 8, 8)};
}

// Adds the tracks of one entry (a text entry holds one, the binary one all).
Result<void, ContentError> add_entry_tracks(const ChdSource& source, std::uint64_t offset, const MetaEntry& entry,
                                            std::vector<ChdTrack>& tracks)
{
    const bool binary = entry.tag == kMetaCdBinary;
    // Checked before the buffer is allocated, since a 24-bit length could ask for almost 16 MiB.
    // The two conditions together hold a binary entry to exactly 2380 bytes, while a text may be
    // shorter than its limit.
    if (entry.length > (binary ? kBinaryBytes : kMaxTrackTextBytes) || (binary && entry.length < kBinaryBytes)) {
        return fail(ContentError::chd(
            fmt::format("bad metadata (a {} entry of {} bytes)", fourcc_text(entry.tag), entry.length)));
    }
    std::vector<std::uint8_t> data(entry.length);
    if (auto read = source.read(offset + kMetaHeaderBytes, data, "a metadata entry"); !read) {
        return fail(std::move(read.error()));
    }
    if (binary) {
        auto parsed = parse_binary_tracks(data);
        if (!parsed) {
            return fail(std::move(parsed.error()));
        }
        tracks.insert(tracks.end(), parsed->begin(), parsed->end());
        return {};
    }
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // Drops the NUL and whatever follows it, which parse_track_text would otherwise take as part
    // of the last field. A text without a NUL is kept whole.
    text = text.substr(0, text.find('\0'));
    const auto track = parse_track_text(text, entry.tag == kMetaCdTrack2);
    if (!track) {
        return fail(ContentError::chd(fmt::format("bad metadata (track entry \"{}\")", text)));
    }
    tracks.push_back(*track);
    return {};
}

} // namespace

std::optional<ChdTrack> parse_track_text(std::string_view text, bool with_gaps)
{
    ChdTrack track;
    const auto number = number_field(text, "TRACK", kMaxTracks);
    const auto type = field(text, "TYPE");
    const auto subtype = field(text, "SUBTYPE");
    const auto frames = number_field(text, "FRAMES", kMaxFrames);
    // Tested only after all four reads: one missing field shifts the later ones, but a single
    // failure refuses the entry anyway.
    if (!number || *number == 0 || !type || !subtype || !frames) {
        return std::nullopt;
    }
    track.number = static_cast<std::uint8_t>(*number);
    track.type = std::string(*type);
    track.frames = *frames;
    if (with_gaps) {
        const auto pregap = number_field(text, "PREGAP", kMaxFrames);
        const auto pregap_type = field(text, "PGTYPE");
        const auto pregap_sub = field(text, "PGSUB");
        const auto postgap = number_field(text, "POSTGAP", kMaxFrames);
        if (!pregap || !pregap_type || !pregap_sub || !postgap) {
            return std::nullopt;
        }
        track.pregap = *pregap;
        // The empty test guards front(), as "PGTYPE:" gives an empty value.
        track.pregap_stored = !pregap_type->empty() && pregap_type->front() == 'V';
        track.postgap = *postgap;
    }
    // Leftover text means an unknown layout. A text with PREGAP and the later fields is refused
    // here when with_gaps is false.
    if (!text.empty()) {
        return std::nullopt;
    }
    return track;
}

TrackMode raw_track_mode(std::string_view type)
{
    // The match is exact and case-sensitive, so "MODE1" and "MODE2_FORM_MIX" fall through to
    // Unknown.
    if (type == "MODE1_RAW") {
        return TrackMode::Mode1;
    }
    if (type == "MODE2_RAW") {
        return TrackMode::Mode2;
    }
    if (type == "AUDIO") {
        return TrackMode::Audio;
    }
    return TrackMode::Unknown;
}

Result<std::vector<ChdTrack>, ContentError> read_tracks(const ChdSource& source, const ChdHeader& header)
{
    std::vector<ChdTrack> tracks;
    std::uint64_t offset = header.meta_offset;
    for (std::size_t count = 0; offset != 0; ++count) {
        // The offsets come from the file and may point back to an earlier entry; the limit makes
        // such a chain fail instead of running forever.
        if (count == kMaxEntries) {
            return fail(ContentError::chd("bad metadata (the chain of entries does not end)"));
        }
        auto entry = read_entry_header(source, offset);
        if (!entry) {
            return fail(std::move(entry.error()));
        }
        // Entries with other tags are passed over, but their link is still followed.
        if (entry->tag == kMetaCdTrack2 || entry->tag == kMetaCdTrack || entry->tag == kMetaCdBinary) {
            if (auto added = add_entry_tracks(source, offset, *entry, tracks); !added) {
                return fail(std::move(added.error()));
            }
        }
        offset = entry->next;
    }
    // Also reached when meta_offset is 0, as the loop then never runs.
    if (tracks.empty()) {
        return fail(ContentError::chd("not a CD image (no track list in its metadata)"));
    }
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const ChdTrack& a, const ChdTrack& b) { return a.number < b.number; });
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // Position i must hold track i + 1, which catches gaps, duplicates and a list that does
        // not start at 1: the numbers 1, 2, 2 fail at the third position, where 3 should be.
        if (tracks[i].number != i + 1) {
            return fail(ContentError::chd(
                fmt::format("bad metadata (track {} where track {} should be)", tracks[i].number, i + 1)));
        }
    }
    return tracks;
}

} // namespace marvex::chd
