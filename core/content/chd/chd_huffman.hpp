#pragma once
// The compressed map's bit stream and the Huffman code of its hunk types.
#include "core/common/result.hpp"
#include "core/content/chd/chd_format.hpp"
#include "core/content/content_error.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace marvex::chd {

// Bits read most significant first. Reading past the end gives zero bits and marks the stream as
// overrun, which the reader checks once at the end.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // The next `count` bits (at most 32) without taking them.
    std::uint32_t peek(unsigned count) const;
    // Takes `count` bits (at most 32).
    std::uint32_t read(unsigned count)
    {
        const std::uint32_t value = peek(count);
        m_bit += count;
        return value;
    }
    bool overrun() const { return m_bit > 8 * static_cast<std::uint64_t>(m_bytes.size()); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::uint64_t m_bit = 0;
};

// The code of the 16 hunk types, at most 8 bits a code. The stream holds each type's code length in
// 4 bits; the length 1 is an escape: 1 then 1 is a single 1, 1 then L then N is L repeated N + 3 times.
// Codes are canonical with the longest ones first: the codes of the longest length count up from 0,
// and each shorter length starts at half of the next free code of the length below it.
class MapTypeCode {
public:
    static Result<MapTypeCode, ContentError> read(BitReader& bits);
    // The next type, or none when the bits are no code.
    std::optional<std::uint8_t> decode(BitReader& bits) const;

private:
    // For each value of the next 8 bits: the type in the high bits and the code length in the low 4,
    // or 0 when no code starts with those bits.
    std::array<std::uint16_t, 1u << kMapTypeMaxBits> m_lookup{};
};

} // namespace marvex::chd
