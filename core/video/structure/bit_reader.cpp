#include "video/structure/bit_reader.hpp"

namespace marvex {

std::uint64_t BitReader::significant_bits() const
{
    std::size_t end = m_data.size();
    while (end > 0 && m_data[end - 1] == 0xFF) {
        --end;
    }
    return static_cast<std::uint64_t>(end) * 8;
}

std::uint64_t BitReader::peek64_near_end(std::uint64_t byte, unsigned shift) const
{
    // Fewer than 8 bytes left: gather what there is, zeros after the end.
    std::uint64_t word = 0;
    for (unsigned i = 0; i < 8; ++i) {
        word <<= 8;
        if (byte + i < m_data.size()) {
            word |= m_data[byte + i];
        }
    }
    return word << shift;
}

} // namespace marvex
