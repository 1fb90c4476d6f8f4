/*
 * Packs bit fields into a growing byte vector, using the running bit count to find the place in
 * the current byte.
 */
#include "author/picture/bit_writer.hpp"

#include <utility>

namespace marvex::author {

void BitWriter::put(std::uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        const unsigned bit_in_byte = static_cast<unsigned>(m_bits % 8);
        if (bit_in_byte == 0) {
            m_bytes.push_back(0);
        }
        if ((value >> i) & 1u) {
            m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | (0x80u >> bit_in_byte));
        }
        ++m_bits;
    }
}

std::vector<std::uint8_t> BitWriter::finish()
{
    std::vector<std::uint8_t> out = std::move(m_bytes);
    // A moved-from vector has unspecified contents; clearing it readies the writer for reuse.
    m_bytes.clear();
    m_bits = 0;
    return out;
}

} // namespace marvex::author
