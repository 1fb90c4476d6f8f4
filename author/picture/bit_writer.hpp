#pragma once
#include <cstdint>
#include <vector>

namespace marvex::author {

// Writes fields most significant bit first, the way the picture syntax is read.
class BitWriter {
public:
    // Appends the low `width` bits of `value` (width 0 to 32).
    void put(std::uint32_t value, int width);

    // Pads the last byte with zero bits and returns the bytes written.
    std::vector<std::uint8_t> finish();

    std::uint64_t bit_count() const { return m_bits; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_bits = 0;
};

} // namespace marvex::author
