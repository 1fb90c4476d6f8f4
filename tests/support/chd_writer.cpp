/*
 * Builds a CHD image in memory from the frames of its tracks. The tracks first become one run of
 * logical data, which is cut into hunks that are packed, stored or noted as copies; a map then
 * says how to find each one. Metadata, hunks and map are appended to one `file` vector, so its
 * size at any moment is the offset of whatever comes next, and the order of the calls fixes the
 * layout. The header goes in last, over space kept free at the front, because the map's offset is
 * known only after the hunks are written.
 */
#include "tests/support/chd_writer.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/sector_ecc.hpp"
#include "core/common/xa_sector.hpp"
#include "core/content/chd/chd_cd_codec.hpp"
#include "core/content/chd/chd_crc16.hpp"
#include "core/content/chd/chd_format.hpp"
#include "core/content/chd/chd_header.hpp"

#include <FLAC/stream_encoder.h>
#include <fmt/format.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <stdexcept>

namespace marvex::test {
namespace {

using namespace chd;

// Negative window bits select raw deflate, without the zlib header and checksum. The output buffer
// has the size deflateBound gives for this input, so a single Z_FINISH call can write everything.
// The const_cast is there because zlib's input pointer is not const; deflate only reads through
// it.
std::vector<std::uint8_t> deflate_raw(std::span<const std::uint8_t> in)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + 16);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// ZSTD_compressBound is the largest size a single call can need. The call returns the packed size,
// to which the buffer is then cut.
std::vector<std::uint8_t> zstd(std::span<const std::uint8_t> in)
{
    std::vector<std::uint8_t> out(ZSTD_compressBound(in.size()));
    out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 19));
    return out;
}

// Raw LZMA1 carries no header, so the stream does not tell a decoder its lc, lp, pb or dictionary
// size. These settings therefore belong to the format: change one here and the reader has to
// change with it.
std::vector<std::uint8_t> lzma_raw(std::span<const std::uint8_t> in)
{
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    // 65,536 bytes: the 8 * 2,352 = 18,816 sector bytes of a default hunk fit in the dictionary
    // whole.
    options.dict_size = 1u << 16;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) {
        throw std::runtime_error("lzma encoder");
    }
    std::vector<std::uint8_t> out(in.size() * 2 + 1024);
    stream.next_in = in.data();
    stream.avail_in = in.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    // All input is already in place, so LZMA_FINISH is passed from the first call. The loop ends
    // at the first result other than LZMA_OK, which is LZMA_STREAM_END once the stream is
    // complete.
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK) {
    }
    out.resize(stream.total_out);
    lzma_end(&stream);
    return out;
}

// The encoder's write callback. `data` is the vector that flac_frames hands to the encoder at
// init, and `samples` is 0 when the bytes are metadata rather than an audio frame.
FLAC__StreamEncoderWriteStatus keep_frames(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                           uint32_t samples, uint32_t, void* data)
{
    if (samples > 0) { // the stream header and metadata are left out: the codec holds bare frames
        auto& out = *static_cast<std::vector<std::uint8_t>*>(data);
        out.insert(out.end(), buffer, buffer + bytes);
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Big-endian 16-bit stereo samples as bare FLAC frames.
std::vector<std::uint8_t> flac_frames(std::span<const std::uint8_t> in, std::uint32_t block_size)
{
    std::vector<std::uint8_t> out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, 2);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, 44100);
    FLAC__stream_encoder_set_blocksize(encoder, block_size);
    // The streamable subset limits the block size, and with it on the encoder would refuse at init
    // a block size beyond that limit.
    FLAC__stream_encoder_set_streamable_subset(encoder, false);
    FLAC__stream_encoder_init_stream(encoder, keep_frames, nullptr, nullptr, nullptr, &out);
    std::vector<FLAC__int32> samples(in.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast to 16 bits restores the sign before widening: the bytes FF FE give 0xFFFE,
        // which becomes -2 and not 65534.
        samples[i] = static_cast<std::int16_t>((in[2 * i] << 8) | in[2 * i + 1]);
    }
    // The count is per channel: one sector of 2,352 bytes is 1,176 samples, passed as 588.
    FLAC__stream_encoder_process_interleaved(encoder, samples.data(), static_cast<uint32_t>(samples.size() / 2));
    // Finishing writes out the last, possibly short block through keep_frames, so it has to come
    // before `out` is returned.
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    return out;
}

// One hunk as a CD codec writes it.
std::vector<std::uint8_t> compress_hunk(std::span<const std::uint8_t> hunk, const ChdWriteOptions& options)
{
    const std::size_t frames = hunk.size() / kFrameBytes;
    std::vector<std::uint8_t> sectors;
    std::vector<std::uint8_t> subcodes;
    // One bit per frame, rounded up to whole bytes: 8 frames take 1 byte, 9 take 2.
    std::vector<std::uint8_t> bitmap((frames + 7) / 8);
    // Sectors and subcodes are gathered into two separate streams, because each is compressed on
    // its own.
    for (std::size_t f = 0; f < frames; ++f) {
        std::array<std::uint8_t, 2352> sector{};
        std::copy_n(hunk.data() + f * kFrameBytes, 2352, sector.begin());
        // Byte 15 is the mode byte of a data sector. In an audio frame it is just sound, but the
        // sync and parity checks below decide whether anything is removed.
        const SectorEccMode mode = sector[15] == 2 ? SectorEccMode::Mode2 : SectorEccMode::Mode1;
        // Sync and parity go only where they can be rebuilt exactly. A sector whose parity does
        // not match keeps all its bytes and a clear bit, so it still reads back unchanged.
        if (options.codec != "cdfl" && options.remove_ecc &&
            std::equal(xa::kSync.begin(), xa::kSync.end(), sector.begin()) && sector_ecc_matches(sector, mode)) {
            // The lowest bit comes first: frame 10 sets bit 2 (0x04) of byte 1.
            bitmap[f / 8] = static_cast<std::uint8_t>(bitmap[f / 8] | (1u << (f % 8)));
            std::fill_n(sector.begin(), xa::kSync.size(), std::uint8_t{0});
            std::fill(sector.begin() + kEccPOffset, sector.end(), std::uint8_t{0});
        }
        sectors.insert(sectors.end(), sector.begin(), sector.end());
        subcodes.insert(subcodes.end(), hunk.begin() + static_cast<std::ptrdiff_t>(f * kFrameBytes + 2352),
                        hunk.begin() + static_cast<std::ptrdiff_t>((f + 1) * kFrameBytes));
    }
    // This codec has neither bitmap nor length field: the deflated subcodes follow directly where
    // the FLAC frames end.
    if (options.codec == "cdfl") {
        std::vector<std::uint8_t> out = flac_frames(sectors, cd_flac_block_size(frames));
        const std::vector<std::uint8_t> sub = deflate_raw(subcodes);
        out.insert(out.end(), sub.begin(), sub.end());
        return out;
    }
    const std::vector<std::uint8_t> base = options.codec == "cdlz"   ? lzma_raw(sectors)
                                           : options.codec == "cdzs" ? zstd(sectors)
                                                                     : deflate_raw(sectors);
    // Only "cdzs" packs its subcodes with its own method; "cdlz" uses deflate for them, as "cdzl"
    // does.
    const std::vector<std::uint8_t> sub = options.codec == "cdzs" ? zstd(subcodes) : deflate_raw(subcodes);
    std::vector<std::uint8_t> out = bitmap;
    // The width of the length field follows from the unpacked hunk size, which a reader knows
    // beforehand, not from the packed size. 26 frames (63,648 bytes) take 2 bytes, 27 frames
    // (66,096) take 3. The default hunk of 8 frames thus starts with 1 bitmap byte and 2 length
    // bytes.
    append_be(out, base.size(), hunk.size() < 65536 ? 2 : 3);
    out.insert(out.end(), base.begin(), base.end());
    out.insert(out.end(), sub.begin(), sub.end());
    return out;
}

// The logical data: every track's frames, padded, with empty subcodes; audio byte-swapped.
std::vector<std::uint8_t> logical_data(std::span<const BinTrack> tracks)
{
    std::vector<std::uint8_t> out;
    for (const BinTrack& track : tracks) {
        const std::size_t frames = track.bytes.size() / 2352;
        for (std::size_t f = 0; f < frames; ++f) {
            const auto from = track.bytes.begin() + static_cast<std::ptrdiff_t>(f * 2352);
            const std::size_t at = out.size();
            out.insert(out.end(), from, from + 2352);
            if (track.cue_mode == "AUDIO") {
                // Only the 2,352 bytes just added are swapped, from `at` on and before the subcode
                // is appended. Audio is then big-endian, the order flac_frames reads.
                for (std::size_t b = at; b < out.size(); b += 2) {
                    std::swap(out[b], out[b + 1]);
                }
            }
            out.resize(out.size() + kFrameSubcodeBytes, 0);
        }
        // The outer remainder turns a full step of padding into none: with a step of 4, 181 frames
        // get 3 more, while 200 get 4 % 4 = 0.
        out.resize(out.size() + ((kTrackPadding - frames % kTrackPadding) % kTrackPadding) * kFrameBytes, 0);
    }
    return out;
}

// Every mode other than "AUDIO" and "MODE1/2352" is taken as Mode 2.
std::string chd_type(const BinTrack& track)
{
    return track.cue_mode == "AUDIO" ? "AUDIO" : track.cue_mode == "MODE1/2352" ? "MODE1_RAW" : "MODE2_RAW";
}

// Packs values of any bit width one after the other, highest bit first; unused bits of the last
// byte stay zero. put(5, 4) and then put(1, 3) give 0101 001 and one spare bit, the byte 0x52. A
// count of 0 writes nothing, which compressed_map relies on when a field's width is 0.
class BitWriter {
public:
    void put(std::uint64_t value, unsigned count)
    {
        for (unsigned i = count; i > 0; --i) {
            if (m_bit % 8 == 0) {
                bytes.push_back(0);
            }
            if ((value >> (i - 1)) & 1) {
                bytes.back() = static_cast<std::uint8_t>(bytes.back() | (0x80 >> (m_bit % 8)));
            }
            ++m_bit;
        }
    }
    std::vector<std::uint8_t> bytes;

private:
    std::uint64_t m_bit = 0;
};

// The fewest bits that hold `value`: 0 gives 0, 5 gives 3 and 8 gives 4.
unsigned bits_for(std::uint64_t value)
{
    unsigned bits = 0;
    while ((value >> bits) != 0) {
        ++bits;
    }
    return bits;
}

} // namespace

namespace {

// One hunk's place in the map. The CRC is that of the unpacked hunk, whatever form is stored, and
// a copy carries neither length nor CRC.
struct MapEntry {
    std::uint8_t type = kMapStored;
    std::uint32_t length = 0;
    // A position in the file, except for kMapSelf, where it is the index of the earlier hunk.
    std::uint64_t offset = 0;
    std::uint16_t crc = 0;
};

void append_entry(std::vector<std::uint8_t>& file, std::uint32_t tag, std::span<const std::uint8_t> data, bool last)
{
    // Worked out before anything is appended, while file.size() is still this entry's own start.
    // The header written below takes 4 + 1 + 3 + 8 = 16 bytes, and a next offset of 0 ends the
    // chain.
    const std::uint64_t next = last ? 0 : file.size() + kMetaHeaderBytes + data.size();
    append_be(file, tag, 4);
    file.push_back(kMetaFlagChecksum);
    append_be(file, data.size(), 3);
    append_be(file, next, 8);
    file.insert(file.end(), data.begin(), data.end());
}

// The binary form: the track count, then type, subtype, data size, subcode size, frames and padding
// frames for each of 99 tracks.
void append_binary_metadata(std::vector<std::uint8_t>& file, std::span<const BinTrack> tracks, bool little)
{
    std::vector<std::uint8_t> table;
    // The byte order applies to the table alone; the entry header around it stays big-endian.
    const auto put = [&](std::uint64_t value) { little ? append_le(table, value, 4) : append_be(table, value, 4); };
    put(tracks.size());
    for (std::size_t i = 0; i < 99; ++i) {
        const bool used = i < tracks.size();
        const std::string type = used ? chd_type(tracks[i]) : "";
        const std::uint32_t code = type == "AUDIO" ? 7 : type == "MODE1_RAW" ? 1 : 6;
        const std::size_t frames = used ? tracks[i].bytes.size() / 2352 : 0;
        // Slots past the last track are written too, with type, frames and padding 0, so the table
        // is always 4 + 99 * 24 = 2,380 bytes long.
        for (const std::uint64_t field :
             {std::uint64_t{used ? code : 0u}, std::uint64_t{2}, std::uint64_t{2352}, std::uint64_t{0},
              std::uint64_t{frames}, std::uint64_t{(kTrackPadding - frames % kTrackPadding) % kTrackPadding}}) {
            put(field);
        }
    }
    append_entry(file, kMetaCdBinary, table, true);
}

void append_metadata(std::vector<std::uint8_t>& file, std::span<const BinTrack> tracks, const std::string& form)
{
    if (form == "CHCD" || form == "CHCD little-endian") {
        append_binary_metadata(file, tracks, form != "CHCD");
        return;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const BinTrack& track = tracks[i];
        const std::string type = chd_type(track);
        // FRAMES counts the whole track file, pregap included, and the "V" in front of the type
        // marks a pregap held in the data. An audio track of 130 frames after a stored pregap of
        // 75 gives FRAMES:205 PREGAP:75 PGTYPE:VAUDIO.
        std::string text =
            fmt::format("TRACK:{} TYPE:{} SUBTYPE:NONE FRAMES:{} PREGAP:{} PGTYPE:{} PGSUB:NONE POSTGAP:0",
                        track.number, type, track.bytes.size() / 2352, track.pregap_frames,
                        track.pregap_frames > 0 ? "V" + type : std::string("MODE1"));
        // The closing zero byte is part of the entry and counts in its size, so it must be added
        // before the size is used.
        text += '\0';
        const std::uint64_t next = i + 1 == tracks.size() ? 0 : file.size() + kMetaHeaderBytes + text.size();
        append_be(file, kMetaCdTrack2, 4);
        file.push_back(kMetaFlagChecksum);
        append_be(file, text.size(), 3);
        append_be(file, next, 8);
        file.insert(file.end(), text.begin(), text.end());
    }
}

// Packs the entries into bit fields just wide enough for the largest value, behind a 16-byte head.
// Offsets of compressed and stored hunks are not written: only `first_offset` is, and the rest
// follow by adding up lengths. The hunks must therefore lie back to back in map order.
std::vector<std::uint8_t> compressed_map(const std::vector<MapEntry>& entries, std::uint64_t first_offset,
                                         const ChdWriteOptions& options)
{
    std::uint64_t longest = 0;
    std::uint64_t last_copy = 0;
    for (const MapEntry& e : entries) {
        longest = e.type <= kMapCodec3 ? std::max<std::uint64_t>(longest, e.length) : longest;
        last_copy = e.type == kMapSelf ? std::max(last_copy, e.offset) : last_copy;
    }
    const unsigned length_bits = bits_for(longest);
    const unsigned self_bits = bits_for(last_copy);
    BitWriter bits;
    for (std::size_t type = 0; type < kMapTypeCodes; ++type) {
        bits.put(4, 4); // every type's code is 4 bits: type t is the code t
    }
    // All the types come first, since a type decides which fields its entry has in the second
    // pass.
    for (const MapEntry& e : entries) {
        bits.put(e.type, 4);
    }
    // The map's CRC is taken over this plain form of 12 bytes per entry (1 + 3 + 6 + 2), not over
    // the packed bits, so it also covers the offsets that the bits leave out.
    std::vector<std::uint8_t> raw;
    for (const MapEntry& e : entries) {
        if (e.type <= kMapCodec3) {
            bits.put(e.length, length_bits);
        }
        if (e.type == kMapSelf) {
            bits.put(e.offset, self_bits);
        } else {
            bits.put(e.crc, 16);
        }
        raw.push_back(e.type);
        append_be(raw, e.length, 3);
        append_be(raw, e.offset, 6);
        append_be(raw, e.crc, 2);
    }
    std::vector<std::uint8_t> map;
    append_be(map, bits.bytes.size(), 4);
    append_be(map, first_offset, 6);
    // The cast keeps the sum in 16 bits, so a CRC of 0xFFFF made wrong becomes 0.
    append_be(map, static_cast<std::uint16_t>(crc16(raw) + (options.wrong_map_crc ? 1 : 0)), 2);
    map.insert(map.end(), {static_cast<std::uint8_t>(length_bits), static_cast<std::uint8_t>(self_bits), 0, 0});
    map.insert(map.end(), bits.bytes.begin(), bits.bytes.end());
    return map;
}

} // namespace

namespace {

// The hunks of `logical` appended to `file`, and their map entries.
std::vector<MapEntry> append_hunks(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& logical,
                                   std::uint32_t hunk_bytes, const ChdWriteOptions& options)
{
    const bool compressed = options.codec != "none";
    std::vector<MapEntry> entries;
    std::vector<std::vector<std::uint8_t>> earlier_hunks;
    bool damaged = false;
    for (std::size_t h = 0; h * hunk_bytes < logical.size(); ++h) {
        // Starts as zeros, so that a last hunk with too little data is filled up to full size.
        std::vector<std::uint8_t> hunk(hunk_bytes, 0);
        std::copy(logical.begin() + static_cast<std::ptrdiff_t>(h * hunk_bytes),
                  logical.begin() + static_cast<std::ptrdiff_t>(std::min(logical.size(), (h + 1) * hunk_bytes)),
                  hunk.begin());
        // Starts out as a stored hunk at the present end of the file. The CRC is taken here,
        // before packing or damage changes `hunk`.
        MapEntry entry{kMapStored, hunk_bytes, file.size(), crc16(hunk)};
        // A hunk that is not found gives the size of the list. That equals `h`, as each earlier
        // pass added exactly one hunk, so `earlier < h` below means a match.
        const auto earlier = static_cast<std::size_t>(std::find(earlier_hunks.begin(), earlier_hunks.end(), hunk) -
                                                      earlier_hunks.begin());
        const bool zero = std::all_of(hunk.begin(), hunk.end(), [](std::uint8_t b) { return b == 0; });
        // Kept before the packing and damage below, so later hunks are compared with the original
        // data.
        earlier_hunks.push_back(hunk);
        // The search returns the first match, so a copy never refers to another copy: if hunks 15
        // to 20 are alike and new, 16 to 20 all refer to 15. Nothing is added to the file.
        if (options.copies && compressed && earlier < h) {
            entry = MapEntry{kMapSelf, 0, earlier, 0};
        } else if (options.copies && !compressed && zero) {
            entry = MapEntry{kMapStored, 0, 0, 0}; // an uncompressed map's empty entry: all zero
        } else {
            std::vector<std::uint8_t> packed = compressed ? compress_hunk(hunk, options) : hunk;
            // Packing has to save at least one byte; otherwise the hunk goes in as it is and keeps
            // the stored type.
            if (compressed && packed.size() < hunk_bytes) {
                entry.type = kMapCodec0;
                entry.length = static_cast<std::uint32_t>(packed.size());
                hunk = std::move(packed);
            }
            // Stored hunks and copies are passed over, so the damage falls on the first hunk that
            // was really compressed, and only on that one.
            if (!damaged && entry.type == kMapCodec0 && (options.wrong_hunk_crc || options.damage_first_hunk)) {
                entry.crc = static_cast<std::uint16_t>(entry.crc + (options.wrong_hunk_crc ? 1 : 0));
                for (std::size_t i = 0; options.damage_first_hunk && i < 16; ++i) {
                    // Each of the 16 bytes changes, since 0x5A is not zero, while the map keeps
                    // the CRC of the undamaged hunk.
                    hunk[hunk.size() / 2 + i] ^= 0x5A;
                }
                damaged = true;
            }
            file.insert(file.end(), hunk.begin(), hunk.end());
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::uint8_t> header_bytes(const ChdWriteOptions& options, std::uint64_t logical_bytes,
                                       std::uint64_t map_offset, std::uint32_t hunk_bytes)
{
    // Built from the tag rather than inserted into an empty vector: GCC 12 warns falsely
    // (-Wstringop-overflow) about that insert in the ThreadSanitizer build.
    std::vector<std::uint8_t> header(kTag.begin(), kTag.end());
    append_be(header, kHeaderBytes, 4);
    append_be(header, kVersion, 4);
    // A first compressor of 0 marks the file as uncompressed.
    append_be(header, options.codec != "none" ? fourcc(options.codec) : 0, 4);
    header.resize(header.size() + 12, 0); // compressor slots 1 to 3 unused
    append_be(header, logical_bytes, 8);
    append_be(header, map_offset, 8);
    append_be(header, kHeaderBytes, 8); // the metadata follows the header
    append_be(header, hunk_bytes, 4);
    append_be(header, kFrameBytes, 4);
    return header; // the checksums after it stay zero
}

} // namespace

// An empty `file` area of header size comes first, and each later step reads its own offset from
// the file's size, so the steps cannot change places.
std::vector<std::uint8_t> write_chd(std::span<const BinTrack> tracks, const ChdWriteOptions& options)
{
    const std::vector<std::uint8_t> logical = logical_data(tracks);
    const auto hunk_bytes = static_cast<std::uint32_t>(options.frames_per_hunk * kFrameBytes);
    const bool compressed = options.codec != "none";
    std::vector<std::uint8_t> file(kHeaderBytes, 0);
    append_metadata(file, tracks, options.metadata);
    if (!compressed) {
        // The uncompressed map stores offset / hunk_bytes, which is exact only at multiples. With
        // hunks of 19,584 bytes, a shorter file grows to 19,584 and the first stored hunk gets
        // entry 1. Entry 0 is thereby left free to mean an empty hunk.
        file.resize((file.size() + hunk_bytes - 1) / hunk_bytes * hunk_bytes, 0); // hunks sit at multiples
    }
    const std::uint64_t first_offset = file.size();
    const std::vector<MapEntry> entries = append_hunks(file, logical, hunk_bytes, options);
    const std::uint64_t map_offset = file.size();
    if (compressed) {
        const std::vector<std::uint8_t> map = compressed_map(entries, first_offset, options);
        file.insert(file.end(), map.begin(), map.end());
    } else {
        for (const MapEntry& e : entries) {
            append_be(file, e.offset / hunk_bytes, 4);
        }
    }
    const std::vector<std::uint8_t> header = header_bytes(options, logical.size(), map_offset, hunk_bytes);
    // Overwrites only the fields that header_bytes fills in; the rest of the reserved area stays
    // zero.
    std::copy(header.begin(), header.end(), file.begin());
    return file;
}

} // namespace marvex::test
