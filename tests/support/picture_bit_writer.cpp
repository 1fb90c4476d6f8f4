/*
 * Collects bits into bytes; everything goes through `put`, which opens a zero byte at each
 * boundary and then sets only the one bits.
 */
#include "tests/support/picture_bit_writer.hpp"

namespace marvex::test {

void BitWriter::put(std::uint32_t value, unsigned count)
{
    for (unsigned i = count; i-- > 0;) {
        if (m_bits % 8 == 0) {
            m_bytes.push_back(0);
        }
        if ((value >> i) & 1) {
            // After 3 bits the next one is 0x80 >> 3 = 0x10.
            m_bytes.back() |= static_cast<std::uint8_t>(0x80u >> (m_bits % 8));
        }
        ++m_bits;
    }
}

void BitWriter::put_code(const char* bits)
{
    for (; *bits != '\0'; ++bits) {
        put(*bits == '1' ? 1 : 0, 1);
    }
}

void BitWriter::pad_to_byte()
{
    while (m_bits % 8 != 0) {
        put(0, 1);
    }
}

} // namespace marvex::test
