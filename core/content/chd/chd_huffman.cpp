/*
 * Reads the map's bits and builds a lookup table for its type codes. `MapTypeCode::read` takes 16
 * code lengths from the stream, gives each used type its canonical code and spreads that code over
 * a 256-entry table. `decode` then peeks at 8 bits, finds type and length in one entry and takes
 * only that length. Both move the same `BitReader`, and `read` leaves it just behind the lengths.
 */
#include "core/content/chd/chd_huffman.hpp"

namespace marvex::chd {

std::uint32_t BitReader::peek(unsigned count) const
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
        // Bit 10, for example, is in byte 1 and is shifted down by 7 - 2 = 5.
        const std::uint64_t bit = m_bit + i;
        const std::uint64_t byte = bit / 8;
        const unsigned set =
            byte < m_bytes.size() ? (m_bytes[static_cast<std::size_t>(byte)] >> (7 - bit % 8)) & 1u : 0u;
        value = (value << 1) | set;
    }
    return static_cast<std::uint32_t>(value);
}

namespace {

constexpr unsigned kLengthBits = 4; // a code length's field, for codes of up to 8 bits

Result<std::array<std::uint8_t, kMapTypeCodes>, ContentError> read_lengths(BitReader& bits)
{
    std::array<std::uint8_t, kMapTypeCodes> lengths{};
    std::size_t filled = 0;
    while (filled < kMapTypeCodes) {
        std::uint32_t length = bits.read(kLengthBits);
        std::uint32_t repeat = 1;
        // The fields 1, 5, 2 give five lengths of 5; 1, 1 gives a single length of 1.
        if (length == 1) {
            length = bits.read(kLengthBits);
            if (length != 1) {
                repeat = bits.read(kLengthBits) + 3;
            }
        }
        // The repeat is held to the room left in `lengths`. Overrun is tested here because the
        // zeros read past the end would pass for unused types.
        if (length > kMapTypeMaxBits || repeat > kMapTypeCodes - filled || bits.overrun()) {
            return fail(ContentError::chd("bad map (its code table is damaged)"));
        }
        for (std::uint32_t i = 0; i < repeat; ++i) {
            lengths[filled++] = static_cast<std::uint8_t>(length);
        }
    }
    return lengths;
}

} // namespace

Result<MapTypeCode, ContentError> MapTypeCode::read(BitReader& bits)
{
    auto lengths = read_lengths(bits);
    if (!lengths) {
        return fail(std::move(lengths.error()));
    }
    std::array<std::uint32_t, kMapTypeMaxBits + 1> first{}; // first code of each length
    for (const std::uint8_t length : *lengths) {
        // `first` holds counts for now; the loop below replaces them with starting codes.
        ++first[length];
    }
    std::uint32_t next = 0;
    for (std::size_t length = kMapTypeMaxBits; length > 0; --length) {
        const std::uint32_t end = next + first[length];
        // Codes of one length must pair up to leave whole codes one bit shorter. Lengths 1, 2, 2
        // give `end` 2 at length 2, so length 1 starts at 1: the codes are 1, 00 and 01.
        if (length != 1 && end % 2 != 0) {
            return fail(ContentError::chd("bad map (its code table is no prefix code)"));
        }
        first[length] = next;
        next = end / 2;
    }
    MapTypeCode code;
    for (std::size_t type = 0; type < kMapTypeCodes; ++type) {
        const unsigned length = (*lengths)[type];
        if (length == 0) {
            continue;
        }
        const std::uint32_t value = first[length]++;
        if (value >= (1u << length)) {
            return fail(ContentError::chd("bad map (its code table is no prefix code)"));
        }
        const unsigned spare = kMapTypeMaxBits - length;
        // Every value that begins with the code gets the same entry: 01 has 6 spare bits and fills
        // 64 to 127. The length in the low bits is never 0, so even type 0 differs from an empty
        // entry.
        for (std::uint32_t low = 0; low < (1u << spare); ++low) {
            code.m_lookup[(value << spare) | low] = static_cast<std::uint16_t>((type << 4) | length);
        }
    }
    return code;
}

std::optional<std::uint8_t> MapTypeCode::decode(BitReader& bits) const
{
    const std::uint16_t entry = m_lookup[bits.peek(kMapTypeMaxBits)];
    if (entry == 0) {
        return std::nullopt;
    }
    bits.read(entry & 0xF);
    return static_cast<std::uint8_t>(entry >> 4);
}

} // namespace marvex::chd
