#pragma once
#include <cstdint>
#include <vector>

namespace marvex::test {

// Writes a bit string most significant bit first, the mirror of the decoder's bit reader.
class BitWriter {
public:
    // Appends the low `count` bits of `value` (count 0 to 32), most significant first.
    void put(std::uint32_t value, unsigned count);
    // Appends a code given as text, e.g. "001000".
    void put_code(const char* bits);

    std::uint64_t bit_count() const { return m_bits; }
    // Zero bits up to the next byte boundary.
    void pad_to_byte();
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_bits = 0;
};

} // namespace marvex::test
