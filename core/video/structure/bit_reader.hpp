#pragma once
#include "common/result.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace marvex {

// The only failure of the bit reader: the requested field does not lie wholly inside the data.
struct EndOfData {};

// Reads a picture packet as one bit string, most significant bit of byte 0 first. Every read is
// tested against the end of the data before a byte is touched; nothing is ever read outside it.
//
// Positions are 64-bit bit counts. The limit is 8 x length; a span cannot hold more than 2^61 bytes
// on any machine we build for, so the limit itself cannot overflow, and reads compare the field
// width with `remaining()` instead of forming position + width.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data)
        : m_data(data), m_limit(static_cast<std::uint64_t>(data.size()) * 8)
    {
    }

    // The next n bits (0 to 32) as an unsigned value, MSB first; the position moves by n. A field
    // that would cross the end fails and leaves the position unchanged.
    Result<std::uint32_t, EndOfData> read_bits(unsigned n)
    {
        if (n > 32 || n > remaining()) {
            return fail(EndOfData{});
        }
        if (n == 0) {
            return 0u;
        }
        const auto value = static_cast<std::uint32_t>(peek64() >> (64 - n));
        m_position += n;
        return value;
    }

    // The next 13 bits without moving; bits past the end of the data read as zeros.
    std::uint32_t peek13() const { return static_cast<std::uint32_t>(peek64() >> 51); }

    // The next 57 bits (at least) in the top of a 64-bit word, without moving; bits past the end
    // of the data read as zeros. Lets the block decoder take a code and its sign bit in one look.
    std::uint64_t peek64() const
    {
        const std::uint64_t byte = m_position >> 3;
        const unsigned shift = static_cast<unsigned>(m_position & 7);
        if (byte + 8 <= m_data.size()) {
            std::uint64_t word;
            std::memcpy(&word, m_data.data() + byte, 8);
            return from_big_endian(word) << shift;
        }
        return peek64_near_end(byte, shift);
    }

    // Moves the position by n; the caller has checked that n <= remaining().
    void skip(std::uint64_t n) { m_position += n; }

    std::uint64_t position() const { return m_position; }
    std::uint64_t remaining() const { return m_position >= m_limit ? 0 : m_limit - m_position; }

    // 8 x (index of the last byte that is not 0xFF, plus one); 0 when every byte is 0xFF.
    std::uint64_t significant_bits() const;

private:
    static std::uint64_t from_big_endian(std::uint64_t word)
    {
        if constexpr (std::endian::native == std::endian::little) {
            return __builtin_bswap64(word);
        } else {
            return word;
        }
    }
    std::uint64_t peek64_near_end(std::uint64_t byte, unsigned shift) const;

    std::span<const std::uint8_t> m_data;
    std::uint64_t m_limit = 0;    // 8 x data length, in bits
    std::uint64_t m_position = 0; // index of the next bit
};

} // namespace marvex
