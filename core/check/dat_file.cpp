/*
 * Turns the XML of a DAT into one flat list of roms, each carrying the name of its game, its size
 * and whichever of the three hashes are given. The parser checks the shape of the document first,
 * then walks the games in document order and each game's roms within it. Errors travel up as text
 * that says where the trouble lies, and the first one ends the parse, so a caller gets either the
 * complete list or an error.
 */
#include "core/check/dat_file.hpp"

#include "core/common/ascii_text.hpp"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <limits>
#include <string_view>

namespace marvex::check {
namespace {

// Line and column (both from 1) of byte `offset` of `text`.
std::string place_of(std::span<const std::uint8_t> text, std::ptrdiff_t offset)
{
    // The clamp keeps the iterator inside the text whatever offset the XML reader reports.
    const auto end = text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), end, std::uint8_t{'\n'}));
    const auto line_start = std::find(std::make_reverse_iterator(end), text.rend(), std::uint8_t{'\n'}).base();
    return fmt::format("line {}, column {}", line, 1 + (end - line_start));
}

// The value 0 to 15 of one digit, or -1 for any other character, which hex_bytes takes as a
// refusal.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = ascii_lower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Exactly 2 x N hexadecimal digits, either case, as N bytes.
template <std::size_t N> std::optional<std::array<std::uint8_t, N>> hex_bytes(std::string_view text)
{
    // Checked first because the loop reads text[2 * i + 1] without a bounds check of its own.
    if (text.size() != 2 * N) {
        return std::nullopt;
    }
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const int high = hex_digit(text[2 * i]);
        const int low = hex_digit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The first digit of a pair is the high half: "1f" gives 1 x 16 + 15 = 31.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

// The rom's hash attribute `name` of N bytes, none when absent; an error when present and malformed.
template <std::size_t N>
Result<std::optional<std::array<std::uint8_t, N>>, DatError> hash_attribute(const pugi::xml_node& rom, const char* name,
                                                                            const std::string& where)
{
    const pugi::xml_attribute attribute = rom.attribute(name);
    if (!attribute) {
        return std::optional<std::array<std::uint8_t, N>>{};
    }
    // An attribute that is present but empty fails here on its length, so crc="" is an error and
    // does not count as absent.
    auto bytes = hex_bytes<N>(attribute.value());
    if (!bytes) {
        return fail(
            DatError{fmt::format("{}: {} \"{}\" is not {} hexadecimal digits", where, name, attribute.value(), 2 * N)});
    }
    return std::optional<std::array<std::uint8_t, N>>{*bytes};
}

// An attribute given twice (which the XML reader lets through): the entry would say two things.
std::optional<std::string> repeated_attribute(const pugi::xml_node& node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute()) {
            // The string_view makes this compare the characters; two bare char pointers would
            // compare addresses.
            if (std::string_view(a.name()) == b.name()) {
                return std::string(a.name());
            }
        }
    }
    return std::nullopt;
}

Result<DatRom, DatError> read_rom(const pugi::xml_node& rom, const std::string& game)
{
    // Runs before any lookup by name, since a lookup returns the first match and would silently
    // pass over the second.
    if (const auto repeated = repeated_attribute(rom)) {
        return fail(DatError{fmt::format("a rom of game \"{}\" gives {} twice", game, *repeated)});
    }
    DatRom entry;
    entry.game = game;
    entry.name = rom.attribute("name").value();
    // A missing attribute reads as an empty string, so this refuses both a missing and an empty
    // name.
    if (entry.name.empty()) {
        return fail(DatError{fmt::format("a rom of game \"{}\" has no name", game)});
    }
    const std::string where = fmt::format("rom \"{}\" of game \"{}\"", entry.name, game);
    const pugi::xml_attribute size = rom.attribute("size");
    const auto bytes = parse_decimal(size.value(), std::numeric_limits<std::uint64_t>::max());
    // The sign has its own test, so size="+5" is refused whatever the number parser accepts.
    if (!size || !bytes || std::string_view(size.value()).starts_with('+')) {
        return fail(DatError{fmt::format("{}: size \"{}\" is not a decimal number", where, size.value())});
    }
    entry.size = *bytes;
    auto crc = hash_attribute<4>(rom, "crc", where);
    auto md5 = hash_attribute<16>(rom, "md5", where);
    auto sha1 = hash_attribute<20>(rom, "sha1", where);
    // All three hashes are read before any is judged; if several are malformed, the one reported
    // is the first in the order crc, md5, sha1.
    for (const DatError* error :
         {crc ? nullptr : &crc.error(), md5 ? nullptr : &md5.error(), sha1 ? nullptr : &sha1.error()}) {
        if (error != nullptr) {
            return fail(*error);
        }
    }
    // *crc is the optional and **crc its four bytes, most significant first: "12345678" becomes
    // 0x12345678.
    if (*crc) {
        const auto& b = **crc;
        entry.crc32 = std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    }
    entry.md5 = *md5;
    entry.sha1 = *sha1;
    return entry;
}

// Appends straight to `dat`, so roms read before a failure stay in it; parse_dat then returns the
// error and drops the list. A game without roms adds nothing and is no error.
Result<void, DatError> read_game(const pugi::xml_node& game, std::size_t index, DatFile& dat)
{
    if (const auto repeated = repeated_attribute(game)) {
        return fail(DatError{fmt::format("game {} gives {} twice", index, *repeated)});
    }
    const std::string name = game.attribute("name").value();
    if (name.empty()) {
        return fail(DatError{fmt::format("game {} has no name", index)});
    }
    for (const pugi::xml_node& rom : game.children("rom")) {
        auto entry = read_rom(rom, name);
        if (!entry) {
            return fail(std::move(entry.error()));
        }
        dat.roms.push_back(std::move(*entry));
    }
    return {};
}

} // namespace

Result<DatFile, DatError> parse_dat(std::span<const std::uint8_t> bytes)
{
    pugi::xml_document document;
    // As a fragment, so that text outside the root element is kept (and refused below), not dropped.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_fragment);
    if (!parsed) {
        return fail(DatError{fmt::format("{}: {}", place_of(bytes, parsed.offset), parsed.description())});
    }
    // Fragment mode accepts input with no element at all, such as an empty file, so that case is
    // caught here.
    const pugi::xml_node root = document.document_element();
    if (!root) {
        return fail(DatError{"not a Logiqx DAT: no <datafile> element"});
    }
    if (std::string_view(root.name()) != "datafile") {
        return fail(DatError{fmt::format("not a Logiqx DAT: the root element is <{}>, not <datafile>", root.name())});
    }
    // document_element() gave only the first root, so the top level is walked to find others.
    // Whitespace around the root does not count as text, because parse_default drops text nodes
    // that are only whitespace.
    std::size_t elements = 0;
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            return fail(DatError{"not a Logiqx DAT: text outside the <datafile> element"});
        }
        elements += node.type() == pugi::node_element ? 1 : 0;
    }
    if (elements != 1) {
        return fail(DatError{"not a Logiqx DAT: more than one root element"});
    }
    DatFile dat;
    std::size_t index = 0;
    for (const pugi::xml_node& game : root.children()) {
        const std::string_view element = game.name();
        if (game.type() == pugi::node_element && (element == "game" || element == "machine")) {
            // The index grows only for game and machine elements, so "game 3" in a message is the
            // third of those; other children are skipped without counting.
            if (auto read = read_game(game, ++index, dat); !read) {
                return fail(std::move(read.error()));
            }
        }
    }
    // Catches an empty root as well as games that hold no rom elements.
    if (dat.roms.empty()) {
        return fail(DatError{"the DAT lists no rom"});
    }
    return dat;
}

} // namespace marvex::check
