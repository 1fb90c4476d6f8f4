// Writes the fuzz targets' seed corpora: `fuzz_make_seeds DIR` replaces DIR/<target>/ for every
// target with a handful of small valid inputs in the layout that target reads (see fuzz/*.cpp).
#include "author/audio/wav.hpp"
#include "author/demo/demo_content.hpp"
#include "author/disc/build_disc.hpp"
#include "author/image/image_io.hpp"
#include "core/common/crc32.hpp"
#include "core/player/player.hpp"
#include "fuzz/restore_state_disc.hpp"
#include "fuzz/seeds/seed_media.hpp"
#include "tests/support/disc_audio.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/picture_files.hpp"
#include "tests/support/test_sound.hpp"
#include "tests/support/zip_fixture.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <zlib.h>

namespace marvex::fuzz {

namespace {

using test::SectorSpec;
using Bytes = std::vector<std::uint8_t>;

Bytes text_bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

Bytes concat(std::initializer_list<std::span<const std::uint8_t>> parts)
{
    Bytes out;
    for (const auto part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

void append(std::vector<SectorSpec>& sectors, const std::vector<SectorSpec>& more)
{
    sectors.insert(sectors.end(), more.begin(), more.end());
}

// Blank sectors up to the next multiple of five, where a command may send the player.
void pad_to_frame(std::vector<SectorSpec>& sectors)
{
    while (sectors.size() % 5 != 0) {
        sectors.push_back(test::blank_sector());
    }
}

// The bytes of the seed called `name` in `seeds`; there is always one.
const Bytes& seed_bytes(const std::vector<Seed>& seeds, std::string_view name)
{
    for (const Seed& seed : seeds) {
        if (seed.name == name) {
            return seed.bytes;
        }
    }
    std::abort();
}

const Bytes& packet(const std::string& name)
{
    static const std::vector<Seed> packets = picture_packets();
    return seed_bytes(packets, name);
}

// Three small discs: a picture looping on itself; a picture with sound of two kinds; a menu (choice
// with a time-out and a button jump) between two pictures.
std::map<std::string, std::vector<SectorSpec>> small_discs()
{
    std::map<std::string, std::vector<SectorSpec>> discs;
    auto& loop = discs["loop"];
    append(loop, picture_sectors(packet("flat.pic")));
    loop.push_back(test::command_sector(command_code(CommandCode::Jump), test::msf_for(0)));

    auto& sound = discs["sound"];
    append(sound, picture_sectors(packet("dc_steps.pic")));
    sound.push_back(test::sound_sector(xa_sound(test::kCodingStereo37800), test::kCodingStereo37800));
    sound.push_back(test::sound_sector(xa_sound(test::kCodingMono18900), test::kCodingMono18900));
    sound.push_back(test::command_sector(command_code(CommandCode::Jump), test::msf_for(0)));

    auto& menu = discs["menu"];
    append(menu, picture_sectors(packet("flat.pic")));
    menu.push_back(test::command_sector(command_code(CommandCode::SetTimeout), test::msf_for(5), 1));
    menu.push_back(test::command_sector(command_code(CommandCode::Choice),
                                        {test::msf_for(0), test::msf_for(5), test::msf_for(0), test::msf_for(5),
                                         test::msf_for(0), test::msf_for(5), test::kNoDestination}));
    pad_to_frame(menu);
    append(menu, picture_sectors(packet("sparse_ac.pic")));
    menu.push_back(test::command_sector(command_code(CommandCode::ButtonJump),
                                        {test::msf_for(0), test::msf_for(5), {}, {}, {}, test::msf_for(0), {}}));
    menu.push_back(test::video_reset_sector());
    return discs;
}

std::vector<Seed> player_seeds()
{
    // Byte 0: the image form (0 raw, 1 padded raw, 2 two CUE tracks numbered by bits 2-3 and 4-5);
    // then 32 bytes of buttons held per step; then the image.
    Bytes idle(32, 0x00);
    Bytes presses(32, 0x00);
    for (std::size_t i = 8; i < presses.size(); i += 5) {
        presses[i] = static_cast<std::uint8_t>(1u << (i % 8));
    }
    const std::uint8_t two_tracks = 2 | (1 << 2) | (2 << 4);
    std::vector<Seed> seeds;
    for (const auto& [name, sectors] : small_discs()) {
        const Bytes image = test::master_sectors(sectors);
        seeds.push_back({name + "_raw.bin", concat({Bytes{0}, idle, image})});
        seeds.push_back({name + "_pressed.bin", concat({Bytes{1}, presses, image})});
    }
    // Split in the middle into two tracks of whole sectors.
    auto menu = small_discs().at("menu");
    if (menu.size() % 2 != 0) {
        menu.push_back(test::blank_sector());
    }
    seeds.push_back({"menu_tracks.bin", concat({Bytes{two_tracks}, presses, test::master_sectors(menu)})});
    return seeds;
}

// fuzz_video_sectors reads (kind, 16-bit length, payload) records; bit 15 of the length stands for
// the marker byte (and an end sector's 34-byte prefix) so that they need not be spelt out.
void add_video_record(Bytes& out, const SectorSpec& sector, bool compact)
{
    const bool end = sector.data[0] == 0xF2;
    const bool reset = sector.data[0] == 0xF3;
    const std::size_t skip = compact && !reset ? (end ? 35 : 1) : 0;
    const std::size_t length = sector.data.size() - skip;
    out.push_back(end ? 1 : (reset ? 2 : 0));
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>((length >> 8) | (skip != 0 ? 0x80 : 0)));
    out.insert(out.end(), sector.data.begin() + static_cast<std::ptrdiff_t>(skip), sector.data.end());
}

std::vector<Seed> video_sector_seeds()
{
    std::vector<Seed> seeds;
    for (const bool compact : {true, false}) {
        Bytes out;
        for (const SectorSpec& sector : picture_sectors(packet("dc_steps.pic"))) {
            add_video_record(out, sector, compact);
        }
        add_video_record(out, test::video_reset_sector(), compact);
        for (const SectorSpec& sector : picture_sectors(packet(compact ? "demo_coarse.pic" : "escapes.pic"))) {
            add_video_record(out, sector, compact);
        }
        seeds.push_back({compact ? "two_pictures_compact.bin" : "two_pictures_plain.bin", out});
    }
    return seeds;
}

std::vector<Seed> cue_seeds()
{
    return {
        {"single.cue", text_bytes(author::cue_sheet_text("disc.bin"))},
        {"multi.cue", text_bytes("FILE \"Game (Track 1).bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                                 "FILE \"Game (Track 2).bin\" BINARY\n  TRACK 02 MODE2/2352\n    INDEX 00 00:00:00\n"
                                 "    INDEX 01 00:02:00\n")},
        {"windows.cue",
         text_bytes("\xEF\xBB\xBFREM GENRE Game\r\nTITLE \"Disc\"\r\nFILE Tracks\\disc_01.bin BINARY\r\n"
                    "  TRACK 1 MODE2/2352\r\n    INDEX 01 00:00:00\r\n// comment\r\n"
                    "FILE \"Tracks\\disc 02.bin\" BINARY\r\n  TRACK 2 AUDIO\r\n    PREGAP 00:02:00\r\n")},
        {"latin1.cue", text_bytes("file \"Disque \xE9t\xE9.bin\" binary\n\ttrack 03 mode2/2352\n")},
    };
}

// A sheet as Windows tools write it: byte order mark and CRLF line ends.
std::string windows_sheet(const std::string& bin_name)
{
    std::string sheet = "\xEF\xBB\xBF";
    for (const char c : author::cue_sheet_text(bin_name)) {
        sheet += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return sheet;
}

// The disc "loop" as tracks in archives: sheet and track, stored and deflated, nested, with names
// that are not UTF-8 (the sheet then names its track by the last segment alone), and as a single image.
std::vector<Seed> zip_seeds()
{
    const Bytes track = test::master_sectors(small_discs().at("loop"));
    const std::string sheet = author::cue_sheet_text("disc.bin");
    Bytes iso;
    for (std::size_t at = 0; at < track.size(); at += xa::kSectorBytes) {
        iso.insert(iso.end(), track.begin() + static_cast<std::ptrdiff_t>(at + 24),
                   track.begin() + static_cast<std::ptrdiff_t>(at + 24 + xa::kForm1Bytes));
    }
    test::ZipMember utf8_sheet = test::text_member("ディスク/ディスク.cue", author::cue_sheet_text("ディスク.bin"));
    utf8_sheet.utf8_flag = true;
    test::ZipMember utf8_track = test::deflated_member("ディスク/ディスク.bin", track);
    utf8_track.utf8_flag = true;
    test::ZipMember streamed = test::deflated_member("disc.bin", track);
    streamed.data_descriptor = true;
    test::ZipLayout zip64;
    zip64.zip64 = true;
    test::ZipLayout commented;
    commented.comment = "raw image";
    const std::string sjis = "\x83\x51\x81\x5B\x83\x80"; // "ゲーム" in Shift_JIS
    return {
        {"sheet_stored.zip",
         test::build_zip({test::text_member("disc.cue", sheet), test::stored_member("disc.bin", track)})},
        {"sheet_deflated.zip", test::build_zip({test::deflated_member("disc.cue", text_bytes(sheet)), streamed})},
        {"two_tracks.zip",
         test::build_zip({test::text_member("game.cue", "FILE \"game 1.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
                                                        "FILE \"game 2.bin\" BINARY\n  TRACK 02 MODE2/2352\n"),
                          test::deflated_member("game 1.bin", track), test::deflated_member("game 2.bin", track)})},
        {"nested.zip", test::build_zip({test::text_member("Discs/Game/game.cue", windows_sheet("game.bin")),
                                        test::deflated_member("Discs/Game/game.bin", track),
                                        test::text_member("Discs/readme.txt", "not a disc")})},
        {"utf8_names.zip", test::build_zip({utf8_sheet, utf8_track})},
        {"sjis_names.zip",
         test::build_zip({test::text_member(sjis + "/" + sjis + ".cue", author::cue_sheet_text("game.bin")),
                          test::deflated_member(sjis + "/game.bin", track)})},
        {"image_only.zip", test::build_zip({test::deflated_member("game.bin", track)}, commented)},
        {"iso_zip64.zip", test::build_zip({test::deflated_member("GAME.ISO", iso)}, zip64)},
    };
}

// The CUE seeds' sheets inside archives with the tracks they name, so that the sheet parser and the
// matching of its FILE names against members (folders, backslashes, Latin-1 names) are reached here too.
std::vector<Seed> sheet_zip_seeds()
{
    const Bytes track = test::master_sectors(small_discs().at("loop"));
    const std::vector<Seed> sheets = cue_seeds();
    const auto sheet = [&](std::string_view name) {
        const Bytes& bytes = seed_bytes(sheets, name);
        return test::text_member(std::string(name), std::string(bytes.begin(), bytes.end()));
    };
    // The sheet is read as UTF-8 with bad bytes replaced, so its Latin-1 name matches this one.
    test::ZipMember latin1_track = test::deflated_member("Disque \uFFFDt\uFFFD.bin", track);
    latin1_track.utf8_flag = true;
    return {
        {"sheet_multi_file.zip",
         test::build_zip({sheet("multi.cue"), test::deflated_member("Game (Track 1).bin", track),
                          test::deflated_member("Game (Track 2).bin", track)})},
        {"sheet_windows.zip",
         test::build_zip({sheet("windows.cue"), test::deflated_member("Tracks/disc_01.bin", track),
                          test::stored_member("Tracks/disc 02.bin", Bytes(2 * xa::kSectorBytes, 0))})},
        {"sheet_latin1.zip", test::build_zip({sheet("latin1.cue"), latin1_track})},
    };
}

void put_le(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Archives as other writers make them: a self-extractor's stub in front (every offset counts it), an
// archive comment holding a false end-record signature, extra fields (an extended timestamp, an
// Info-ZIP Unicode Path giving the UTF-8 name of a member whose own name is in code page 437, WinZip
// AES), and a name flagged UTF-8 that is not.
std::vector<Seed> writer_zip_seeds()
{
    const Bytes track = test::master_sectors(small_discs().at("loop"));
    const std::string sheet = author::cue_sheet_text("disc.bin");
    test::ZipLayout stub;
    stub.prefix = text_bytes("MZ\x90 this program needs an archive tool\r\n$");
    stub.prefix.resize(512, 0);
    test::ZipLayout false_end;
    false_end.comment = std::string("PK\x05\x06", 4) + std::string(18, '\0');

    const std::string cp437_name = "disc\x82.bin"; // "disc\u00E9.bin" in code page 437
    test::ZipMember unicode = test::deflated_member(cp437_name, track);
    put_le(unicode.extra, 0x5455, 2); // extended timestamp: modification time
    put_le(unicode.extra, 5, 2);
    put_le(unicode.extra, 1, 1);
    put_le(unicode.extra, 946684800, 4);
    const std::string utf8_name = "disc\u00E9.bin";
    put_le(unicode.extra, 0x7075, 2); // Unicode Path: version 1, CRC-32 of the name it replaces
    put_le(unicode.extra, static_cast<std::uint32_t>(5 + utf8_name.size()), 2);
    put_le(unicode.extra, 1, 1);
    put_le(unicode.extra, crc32(text_bytes(cp437_name)), 4);
    unicode.extra.insert(unicode.extra.end(), utf8_name.begin(), utf8_name.end());
    // WinZip AES: method 99, the encrypted flag, and its extra field (version, vendor "AE", strength,
    // the real method); refused as encrypted, but its header is parsed first.
    test::ZipMember aes = test::stored_member("disc.bin", track);
    aes.method = 99;
    aes.encrypted = true;
    aes.extra = {0x01, 0x99, 7, 0, 2, 0, 'A', 'E', 3, 8, 0};
    // The UTF-8 flag on a name that is not UTF-8.
    test::ZipMember false_utf8 = test::deflated_member("disc\xFF\xFE.bin", track);
    false_utf8.utf8_flag = true;
    return {
        {"writer_aes.zip", test::build_zip({aes})},
        {"writer_false_utf8.zip", test::build_zip({false_utf8})},
        {"writer_stub.zip",
         test::build_zip({test::text_member("disc.cue", sheet), test::deflated_member("disc.bin", track)}, stub)},
        {"writer_false_end.zip", test::build_zip({test::deflated_member("disc.bin", track)}, false_end)},
        {"writer_unicode_path.zip",
         test::build_zip({test::text_member("disc.cue", author::cue_sheet_text(utf8_name)), unicode})},
    };
}

// Archives the route must refuse, one fault each, so that its checks are reached from the start:
// encryption, a wrong CRC-32, sizes that do not match or pass the caps, an unknown method, damaged
// local headers, sheets that name a missing member, a bad track or none, a track or image of no
// whole sector, and no disc at all.
std::vector<Seed> refused_zip_seeds()
{
    const Bytes track = test::master_sectors(small_discs().at("loop"));
    const std::string sheet = author::cue_sheet_text("disc.bin");
    const auto with_track = [&](auto change) {
        test::ZipMember member = test::deflated_member("disc.bin", track);
        change(member);
        return test::build_zip({test::text_member("disc.cue", sheet), member});
    };
    test::ZipLayout padded;
    padded.trailing_zeros = 64;
    const auto encrypted = [](test::ZipMember member) {
        member.encrypted = true;
        return member;
    };
    return {
        {"refused_encrypted.zip", with_track([](test::ZipMember& m) { m.encrypted = true; })},
        {"refused_bad_crc.zip", with_track([](test::ZipMember& m) { m.bad_crc = true; })},
        {"refused_size.zip", with_track([](test::ZipMember& m) { m.declared_size = 2352; })},
        {"refused_method.zip", with_track([](test::ZipMember& m) { m.method = 12; })},
        {"refused_local_signature.zip", with_track([](test::ZipMember& m) { m.local_signature = 0x04034b51; })},
        {"refused_local_extra.zip", with_track([](test::ZipMember& m) { m.local_extra_length = 0x7FFF; })},
        {"refused_offset.zip", with_track([](test::ZipMember& m) { m.recorded_offset = 0; })},
        {"refused_missing_track.zip",
         test::build_zip({test::text_member("disc.cue", author::cue_sheet_text("other.bin")),
                          test::deflated_member("Disc\\disc.bin", track)},
                         padded)},
        {"refused_partial_sector.zip",
         test::build_zip({test::text_member("disc.cue", sheet),
                          test::stored_member("disc.bin", Bytes(track.begin(), track.begin() + 3000))})},
        {"refused_longer_declared.zip", with_track([&](test::ZipMember& m) { m.declared_size = track.size() + 100; })},
        {"refused_over_1gib.zip", with_track([](test::ZipMember& m) { m.declared_size = 0x7FFFFFFF; })},
        {"refused_encrypted_sheet.zip",
         test::build_zip({encrypted(test::text_member("disc.cue", sheet)), test::deflated_member("disc.bin", track)})},
        {"refused_bad_track.zip",
         test::build_zip({test::text_member("disc.cue", "FILE disc.bin BINARY\n\tTRACK 1x AUDIO\n"),
                          test::deflated_member("disc.bin", track)})},
        {"refused_empty_sheet.zip",
         test::build_zip({test::text_member("disc.cue", "REM nothing\r\n"), test::deflated_member("disc.bin", track)})},
        {"refused_image_size.zip", test::build_zip({test::stored_member("disc.iso", Bytes(5000, 0x20))})},
        {"refused_no_disc.zip",
         test::build_zip({test::text_member("readme.txt", "no disc here"), test::stored_member("Disc/", {})})},
    };
}

// Members whose DEFLATE streams take the decoder's other paths: stored blocks (bytes that do not
// compress), long matches reaching far back through a window that wraps, a stream longer than one
// read, and a stream damaged in its middle.
std::vector<Seed> deflate_zip_seeds()
{
    std::mt19937 random(19);
    const auto noise = [&](std::size_t size) {
        Bytes bytes(size);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        return bytes;
    };
    const Bytes pattern = noise(3001);
    Bytes repeated;
    while (repeated.size() < 85 * xa::kSectorBytes) {
        repeated.insert(repeated.end(), pattern.begin(), pattern.end());
        repeated.push_back(static_cast<std::uint8_t>(repeated.size()));
    }
    repeated.resize(85 * xa::kSectorBytes);
    Bytes damaged = test::build_zip({test::deflated_member("disc.bin", repeated)});
    for (std::size_t at = 30 + 8 + 40; at < 30 + 8 + 400; at += 97) {
        damaged[at] ^= 0x5A; // inside the compressed data, after the local header and its name
    }
    // Words drawn at random: a stream of dynamic blocks longer than one read of the compressed data
    // (8 KiB), so that decoding also stops and resumes inside codes.
    const std::array<std::string_view, 8> words{"PLAY ", "DIA ", "disc ", "track ", "sector ", "jump ", "\n", "1995 "};
    Bytes text;
    while (text.size() < 24 * xa::kSectorBytes) {
        const std::string_view word = words[random() % words.size()];
        text.insert(text.end(), word.begin(), word.end());
    }
    text.resize(24 * xa::kSectorBytes);
    return {
        {"deflate_words.zip", test::build_zip({test::deflated_member("words.bin", text)})},
        {"deflate_stored.zip", test::build_zip({test::deflated_member("noise.bin", noise(2 * xa::kSectorBytes))})},
        {"deflate_far.zip", test::build_zip({test::deflated_member("disc.img", repeated)})},
        {"deflate_damaged.zip", damaged},
    };
}

// DEFLATE bytes written bit by bit, as the format packs them: fields from the low bit up, Huffman
// codes from their first bit.
class BitWriter {
public:
    void put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            put_bit((value >> i) & 1);
        }
    }
    void put_code(std::uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            put_bit((code >> i) & 1);
        }
    }
    // The fixed code of a literal byte below 144, and of the length and end symbols 256-279.
    void put_fixed_literal(std::uint8_t byte) { put_code(0x30 + byte, 8); }
    void put_fixed_symbol(std::uint32_t symbol) { put_code(symbol - 256, 7); }
    Bytes bytes() const { return m_bytes; }

private:
    void put_bit(std::uint32_t bit)
    {
        if (m_used == 8) {
            m_bytes.push_back(0);
            m_used = 0;
        }
        m_bytes.back() |= static_cast<std::uint8_t>(bit << m_used);
        ++m_used;
    }
    Bytes m_bytes;
    int m_used = 8;
};

// Members whose DEFLATE streams come from other encoder settings (fixed codes, codes without
// matches, runs of one byte, the slowest level, flushes that leave empty and partial blocks), and
// streams broken in each way the decoder names: a reserved block type, stored lengths that disagree,
// too many symbols, a distance before the start, codes the format leaves unused, a stream cut short,
// and an empty one.
std::vector<Seed> encoder_zip_seeds()
{
    const Bytes track = test::master_sectors(small_discs().at("loop"));
    const auto member = [](std::string name, Bytes data, Bytes deflated) {
        test::ZipMember m = test::deflated_member(std::move(name), std::move(data));
        m.deflated = std::move(deflated);
        return test::build_zip({m});
    };
    const auto encoded = [&](std::string name, int level, int strategy, int flush = Z_NO_FLUSH, std::size_t chunk = 0) {
        return Seed{std::move(name),
                    member("disc.bin", track, test::raw_deflate(track, level, strategy, flush, chunk))};
    };
    const auto broken = [&](std::string name, const BitWriter& bits) {
        return Seed{std::move(name), member("disc.bin", track, bits.bytes())};
    };

    BitWriter bad_type;
    bad_type.put(1, 1); // last block
    bad_type.put(3, 2); // block type 3 is reserved
    BitWriter bad_stored;
    bad_stored.put(1, 1);
    bad_stored.put(0, 2); // stored
    bad_stored.put(0, 5); // to the byte boundary
    bad_stored.put(5, 16);
    bad_stored.put(5, 16); // should be the complement of the length
    BitWriter too_many;
    too_many.put(1, 1);
    too_many.put(2, 2);  // dynamic codes
    too_many.put(31, 5); // 288 literal/length codes: more than the 286 there are
    too_many.put(0, 5);
    too_many.put(0, 4);
    const auto fixed_block = [](BitWriter& bits) {
        bits.put(1, 1);
        bits.put(1, 2); // fixed codes
    };
    const auto fixed_block_with_literal = [&](BitWriter& bits) {
        fixed_block(bits);
        bits.put_fixed_literal('P');
    };
    BitWriter too_far;
    fixed_block_with_literal(too_far);
    too_far.put_fixed_symbol(257); // length 3
    too_far.put_code(1, 5);        // distance 2, with one byte written
    too_far.put_fixed_symbol(256);
    BitWriter bad_distance;
    fixed_block_with_literal(bad_distance);
    bad_distance.put_fixed_symbol(257);
    bad_distance.put_code(30, 5); // distance codes 30 and 31 are unused
    BitWriter bad_length;
    fixed_block_with_literal(bad_length);
    bad_length.put_code(0xC0 + 286 - 280, 8); // literal/length codes 286 and 287 are unused
    BitWriter empty;
    fixed_block(empty);
    empty.put_fixed_symbol(256);

    Bytes cut = test::raw_deflate(track, 6, Z_DEFAULT_STRATEGY);
    cut.resize(cut.size() / 2);
    return {
        encoded("deflate_fixed.zip", 6, Z_FIXED),
        encoded("deflate_huffman_only.zip", 6, Z_HUFFMAN_ONLY),
        encoded("deflate_rle.zip", 9, Z_RLE),
        encoded("deflate_best.zip", 9, Z_FILTERED),
        encoded("deflate_full_flush.zip", 6, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH, 1000),
        encoded("deflate_partial_flush.zip", 1, Z_FIXED, Z_PARTIAL_FLUSH, 700),
        broken("deflate_bad_type.zip", bad_type),
        broken("deflate_bad_stored.zip", bad_stored),
        broken("deflate_too_many_codes.zip", too_many),
        broken("deflate_too_far.zip", too_far),
        broken("deflate_bad_distance_code.zip", bad_distance),
        broken("deflate_bad_length_code.zip", bad_length),
        {"deflate_cut.zip", member("disc.bin", track, cut)},
        {"deflate_empty.zip", member("disc.bin", {}, empty.bytes())},
    };
}

// Archives whose records disagree with themselves, and further extra fields: no members at all, a
// second disk, more members counted than listed, a directory offset one byte off, a Zip64 member
// streamed with a data descriptor, NTFS and Unix extra fields, and an extra field longer than its room.
std::vector<Seed> record_zip_seeds()
{
    const Bytes track = test::master_sectors(small_discs().at("loop"));
    const std::vector<test::ZipMember> members{test::text_member("disc.cue", author::cue_sheet_text("disc.bin")),
                                               test::deflated_member("disc.bin", track)};
    // The end record is the last 22 bytes when there is no comment.
    const auto with_end_field = [&](std::size_t field, std::uint32_t value, int bytes) {
        Bytes zip = test::build_zip(members);
        for (int i = 0; i < bytes; ++i) {
            zip[zip.size() - 22 + field + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return zip;
    };
    Bytes offset_off = test::build_zip(members);
    ++offset_off[offset_off.size() - 22 + 16];

    test::ZipLayout zip64;
    zip64.zip64 = true;
    test::ZipMember streamed = test::deflated_member("disc.bin", track);
    streamed.data_descriptor = true;

    test::ZipMember extras = test::deflated_member("disc.bin", track);
    put_le(extras.extra, 0x000A, 2); // NTFS: reserved, then tag 1 with three 64-bit times
    put_le(extras.extra, 32, 2);
    put_le(extras.extra, 0, 4);
    put_le(extras.extra, 1, 2);
    put_le(extras.extra, 24, 2);
    for (int i = 0; i < 3; ++i) {
        put_le(extras.extra, 0xD53E8000, 4);
        put_le(extras.extra, 0x019DB1DE, 4);
    }
    put_le(extras.extra, 0x7875, 2); // Info-ZIP Unix: version 1, 4-byte user and group
    put_le(extras.extra, 11, 2);
    put_le(extras.extra, 1, 1);
    put_le(extras.extra, 4, 1);
    put_le(extras.extra, 1000, 4);
    put_le(extras.extra, 4, 1);
    put_le(extras.extra, 1000, 4);
    test::ZipMember overlong = test::deflated_member("disc.bin", track);
    put_le(overlong.extra, 0x5455, 2);
    put_le(overlong.extra, 40, 2); // 40 bytes announced, 1 there
    put_le(overlong.extra, 1, 1);
    return {
        {"records_empty.zip", test::build_zip({})},
        {"records_second_disk.zip", with_end_field(4, 1, 2)},
        {"records_count.zip", with_end_field(8, 3, 4)},
        {"records_directory_offset.zip", offset_off},
        {"records_zip64_streamed.zip", test::build_zip({streamed}, zip64)},
        {"records_ntfs_unix.zip", test::build_zip({members[0], extras})},
        {"records_overlong_extra.zip", test::build_zip({members[0], overlong})},
    };
}

// 32-bit float mono at 22,050 Hz, its data size the placeholder a pipe writer leaves.
Bytes float_wav()
{
    Bytes out = concat({text_bytes("RIFF"), Bytes{0xFF, 0xFF, 0xFF, 0xFF}, text_bytes("WAVEfmt "),
                        Bytes{16, 0, 0, 0, 3, 0, 1, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 32, 0},
                        text_bytes("data"), Bytes{0, 0xF0, 0xFF, 0x7F}});
    for (int i = 0; i < 40; ++i) {
        const float v = static_cast<float>((i % 10 - 5) / 8.0);
        std::uint32_t word = 0;
        std::memcpy(&word, &v, 4);
        append_le(out, word, 4);
    }
    return out;
}

// WAVE_FORMAT_EXTENSIBLE 24-bit PCM, six channels (5.1), 48 kHz, a few frames.
Bytes extensible_wav()
{
    Bytes fmt{0xFE, 0xFF, 6, 0, 0x80, 0xBB, 0, 0, 0, 0x65, 0x0D, 0, 18,   0, 24, 0,    22, 0,    24,   0,
              0x3F, 0,    0, 0, 1,    0,    0, 0, 0, 0,    0x10, 0, 0x80, 0, 0,  0xAA, 0,  0x38, 0x9B, 0x71};
    Bytes data;
    for (int i = 0; i < 6 * 8; ++i) {
        append_le(data, static_cast<std::uint32_t>((i * 150001) & 0xFFFFFF), 3);
    }
    Bytes out = concat(
        {text_bytes("RIFF"), Bytes{0, 0, 0, 0}, text_bytes("WAVEfmt "), Bytes{40, 0, 0, 0}, fmt, text_bytes("data")});
    append_le(out, static_cast<std::uint32_t>(data.size()), 4);
    return concat({out, data});
}

std::vector<Seed> author_seeds()
{
    // Byte 0 picks the parser: 0 disc script, 1 WAV, 2 a picture by its content (then fitted by
    // (byte 0 >> 2) % 3: crop, pad, stretch), 3 an EXIF block.
    const auto prefixed = [](std::uint8_t parser, std::span<const std::uint8_t> bytes) {
        return concat({Bytes{parser}, bytes});
    };
    author::PcmAudio stereo{37800, 2, test::wandering_sound(120)};
    author::PcmAudio mono{18900, 1, {}};
    for (int i = 0; i < 80; ++i) {
        mono.samples.push_back(static_cast<std::int16_t>((i % 20 - 10) * 900));
    }
    author::RgbImage small{6, 4, {}};
    for (int i = 0; i < small.width * small.height * 3; ++i) {
        small.rgb.push_back(static_cast<std::uint8_t>(i * 11));
    }
    const std::string menu = R"({"sound": {"channels": "stereo", "rate": 18900}, "quality": 70, "items": [
        {"label": "top"}, {"timeout": "top"}, {"choice": {"left": "top", "b": "top"}},
        {"button_jump": {"start": "top", "up": "top"}}, {"loop": "top"}, {"jump": "top"}]})";
    return {
        {"script_demo.bin", prefixed(0, text_bytes(author::demo_script_text()))},
        {"script_menu.bin", prefixed(0, text_bytes(menu))},
        {"wav_stereo.bin", prefixed(1, author::wav_bytes(stereo))},
        {"wav_mono.bin", prefixed(1, author::wav_bytes(mono))},
        {"ppm_small.bin", prefixed(2, author::ppm_bytes(small))},
        {"jpeg_exif6.bin", prefixed(2 + 4, test::jpeg_file(small, 6))},
        {"jpeg_grey.bin", prefixed(2 + 8, test::jpeg_file(small, 0, test::JpegColour::Grey))},
        {"png_palette.bin", prefixed(2, test::png_file(small, test::PngForm::Palette))},
        {"png_rgba.bin", prefixed(2 + 4, test::png_file(small, test::PngForm::Rgba8, 100))},
        {"png_16.bin", prefixed(2 + 8, test::png_file(small, test::PngForm::Rgb16))},
        {"pgm_plain.bin", prefixed(2, text_bytes("P2\n# grey\n3 2\n15\n0 7 15\n15 7 0\n"))},
        {"exif_mm.bin", prefixed(3, test::exif_payload(8, true))},
        {"wav_float_streamed.bin", prefixed(1, float_wav())},
        {"wav_extensible_51.bin", prefixed(1, extensible_wav())},
    };
}

// fuzz_restore_state: byte 0 even, then a whole snapshot; odd, then a payload that the target seals.
// A snapshot is mostly its frame buffer (160 KB), so there is one seed: the whole state the target
// takes as its baseline (it reached more than a sealed payload, and a payload is one byte flip and
// an erased header away); the dictionary gives the header's magic.
std::vector<Seed> restore_state_seeds()
{
    Player player;
    player.load_image(restore_state_disc());
    for (int i = 0; i < kRestoreStateLeadFrames; ++i) {
        player.step_frame();
    }
    return {{"state_lead.bin", concat({Bytes{0}, player.save_state()})}};
}

// fuzz_disc_check: byte 0 even, then a DAT; odd, then a raw image. DATs as collections publish them
// (a doctype, a header, entities, a sheet and tracks), and a few sectors of each kind, clean and
// damaged.
std::vector<Seed> disc_check_seeds()
{
    const std::string dat = R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
  <header><name>Sony - Playdia</name><version>2027</version></header>
  <game name="Disc &amp; Co (Japan)">
    <description>Disc</description>
    <rom name="Disc (Track 1).bin" size="2352" crc="cbf43926" md5="25f9e794323b453885f5181f1b624d0b"
         sha1="f7c3bc1d808e04732adf679965ccc34ca7ae3441"/>
    <rom name="Disc.cue" size="80" crc="00000000"/>
  </game>
  <machine name="Other"><rom name="disc.bin" size="2352" crc="CBF43926"/></machine>
</datafile>
)dat";
    const std::vector<std::uint8_t> data(2324, 0x5A);
    Bytes sectors{1};
    for (std::uint32_t lba = 0; lba < 3; ++lba) {
        const author::Subheader sub = lba == 1 ? author::Subheader{1, 1, 0x64, 1} : author::Subheader{1, 0, 0x48, 0};
        const author::RawSector sector = author::master_mode2_sector(lba, sub, data);
        sectors.insert(sectors.end(), sector.begin(), sector.end());
    }
    const author::RawSector mode1 = test::mode1_sector(3, data);
    sectors.insert(sectors.end(), mode1.begin(), mode1.end());
    Bytes damaged = sectors;
    damaged[1 + 100] ^= 1;            // LBA 0: user data
    damaged[1 + 2352 + 14] ^= 1;      // LBA 1: header address
    damaged[1 + 2 * 2352 + 20] ^= 1;  // LBA 2: subheader copy
    damaged[1 + 3 * 2352 + 2070] = 1; // LBA 3: Mode 1 zero bytes
    return {
        {"dat_redump.bin", concat({Bytes{0}, text_bytes(dat)})},
        {"dat_small.bin", concat({Bytes{0}, text_bytes("<datafile><game name=\"g\"><rom name=\"disc.bin\" "
                                                       "size=\"1\"/></game></datafile>")})},
        {"image_clean.bin", sectors},
        {"image_damaged.bin", damaged},
    };
}

// The row decoders' differential target: each picture packet whole (byte 0 even), and its first
// macroblock row on its own (byte 0 odd: row 0, the 3 bits of byte 38 that the row marker takes
// skipped, the header's scale and matrices, then the packet from byte 38 on).
std::vector<Seed> row_decoder_seeds()
{
    std::vector<Seed> seeds;
    for (const Seed& picture : picture_packets()) {
        const std::string name = picture.name.substr(0, picture.name.find('.'));
        seeds.push_back({name + "_whole.bin", concat({Bytes{0}, picture.bytes})});
        Bytes row{1, 0, 3};
        row.insert(row.end(), picture.bytes.begin() + 3, picture.bytes.begin() + 36);
        row.insert(row.end(), picture.bytes.begin() + 38, picture.bytes.end());
        seeds.push_back({name + "_row0.bin", row});
    }
    return seeds;
}

std::vector<Seed> joined(std::initializer_list<std::vector<Seed>> lists)
{
    std::vector<Seed> all;
    for (const std::vector<Seed>& list : lists) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

bool write_corpus(const std::filesystem::path& dir, const std::vector<Seed>& seeds)
{
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    std::filesystem::create_directories(dir, error);
    for (const Seed& seed : seeds) {
        std::ofstream out(dir / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "Error: cannot write %s\n", (dir / seed.name).string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

} // namespace marvex::fuzz

int main(int argc, char** argv)
{
    using namespace marvex::fuzz;
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::pair<const char*, std::vector<Seed>> corpora[] = {
        {"fuzz_decode_picture", picture_packets()},
        {"fuzz_row_decoders", row_decoder_seeds()},
        {"fuzz_video_sectors", video_sector_seeds()},
        {"fuzz_player", player_seeds()},
        {"fuzz_cue_sheet", cue_seeds()},
        {"fuzz_zip_load", joined({zip_seeds(), sheet_zip_seeds(), writer_zip_seeds(), refused_zip_seeds(),
                                  deflate_zip_seeds(), encoder_zip_seeds(), record_zip_seeds()})},
        {"fuzz_author_inputs", author_seeds()},
        {"fuzz_restore_state", restore_state_seeds()},
        {"fuzz_disc_check", disc_check_seeds()},
        {"fuzz_chd_load", chd_seeds()},
    };
    for (const auto& [target, seeds] : corpora) {
        if (!write_corpus(root / target, seeds)) {
            return 1;
        }
    }
    return 0;
}
