#pragma once
#include "core/common/byte_order.hpp"
#include "core/common/result.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace marvex {

// The only failure of the bit reader: the requested field does not lie wholly inside the data.
struct EndOfData {};

// Reads a picture packet as one bit string, most significant bit of byte 0 first. Every read is
// tested against the end of the data before it is taken; no byte outside the data is ever loaded.
//
// Positions are 64-bit bit counts. The limit is 8 x length; a span cannot hold more than 2^61 bytes
// on any machine we build for, so the limit itself cannot overflow, and reads compare the field
// width with `remaining()` instead of forming position + width.
//
// For speed the reader keeps the bits that follow the position in a 64-bit window, most
// significant first, with at least 32 of them valid at all times (bits past the end of the data
// count as zeros). Consuming bits shifts the window; the window is topped up from the data a few
// bytes at a time, never from beyond its end.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data)
        : m_data(data), m_limit(static_cast<std::uint64_t>(data.size()) * 8)
    {
        refill();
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
        const auto value = static_cast<std::uint32_t>(m_window >> (64 - n));
        consume(n);
        return value;
    }

    // The next 13 bits without moving; bits past the end of the data read as zeros.
    std::uint32_t peek13() const { return static_cast<std::uint32_t>(m_window >> 51); }

    // The next 32 bits (at least) in the top of a 64-bit word, without moving; bits past the end
    // of the data read as zeros. Lets the block decoder take a code and what follows it in one look.
    std::uint64_t peek64() const { return m_window; }

    // Moves the position by n; the caller has checked that n <= remaining().
    void skip(std::uint64_t n)
    {
        if (n <= m_valid) {
            consume(static_cast<unsigned>(n));
        } else {
            seek(position() + n);
        }
    }

    // skip() for a field of at most 32 bits (the window always holds more).
    void skip_short(unsigned n) { consume(n); }

    // skip_short() followed by a top-up without a test, for a caller that has checked that at
    // least kTopUpMarginBits remain: the eight bytes the top-up loads then lie inside the data.
    static constexpr std::uint64_t kTopUpMarginBits = 128;
    void skip_short_and_top_up(unsigned n)
    {
        m_window <<= n;
        m_valid -= n;
        top_up();
    }

    // The window's bits end at byte m_next_byte, so the position is 8 x m_next_byte - m_valid.
    std::uint64_t position() const { return 8 * m_next_byte - m_valid; }
    std::uint64_t remaining() const
    {
        const std::uint64_t position = this->position();
        return position >= m_limit ? 0 : m_limit - position;
    }

    // 8 x (index of the last byte that is not 0xFF, plus one); 0 when every byte is 0xFF.
    std::uint64_t significant_bits() const;

private:
    static constexpr std::uint64_t kMinValid = 32;

    // n <= m_valid < 64, so the shift is defined.
    void consume(unsigned n)
    {
        m_window <<= n;
        m_valid -= n;
        if (m_valid < kMinValid) {
            refill();
        }
    }

    // Tops the window up to at least 56 valid bits (called below 32). The bits beyond the counted ones that a load
    // brings along are the data's own bits (or zeros), so OR-ing them in again later is harmless.
    void refill()
    {
        if (m_data.size() >= 8 && m_next_byte <= m_data.size() - 8) {
            top_up();
        } else {
            refill_near_end();
        }
    }
    // The whole bytes that fit after the valid bits, from eight that lie inside the data.
    void top_up()
    {
        const std::uint64_t word = load_big_endian64(m_data.data() + m_next_byte);
        m_window |= word >> m_valid;        // m_valid < 64 here
        m_next_byte += (63 - m_valid) >> 3; // whole bytes that fitted
        m_valid |= 56;                      // = m_valid + 8 x those bytes
    }
    void refill_near_end()
    {
        // Fewer than 8 bytes left: add them one at a time, zeros after the end.
        while (m_valid <= 56) {
            const std::uint64_t byte = m_next_byte < m_data.size() ? m_data[m_next_byte] : 0;
            m_window |= byte << (56 - m_valid);
            ++m_next_byte;
            m_valid += 8;
        }
    }

    void seek(std::uint64_t position)
    {
        m_next_byte = position >> 3;
        m_window = 0;
        m_valid = 0;
        refill();
        // Drop the bits of the first byte that lie before the position.
        const unsigned offset = static_cast<unsigned>(position & 7);
        m_window <<= offset;
        m_valid -= offset;
    }

    std::span<const std::uint8_t> m_data;
    std::uint64_t m_limit = 0;     // 8 x data length, in bits
    std::uint64_t m_window = 0;    // bits from the position on, most significant first
    std::uint64_t m_valid = 0;     // how many leading bits of m_window are exact
    std::uint64_t m_next_byte = 0; // first byte not yet counted in m_window (may pass the end)
};

} // namespace marvex
