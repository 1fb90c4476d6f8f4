/*
 * Measures the data without its trailing 0xFF bytes: 12 FF 34 FF gives 24 bits.
 */
#include "core/video/structure/bit_reader.hpp"

namespace marvex {

std::uint64_t BitReader::significant_bits() const
{
    std::size_t end = m_data.size();
    while (end > 0 && m_data[end - 1] == 0xFF) {
        --end;
    }
    return static_cast<std::uint64_t>(end) * 8;
}

} // namespace marvex
