#include "core/common/crc32.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace marvex {

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous)
{
    uLong crc = previous;
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    // zlib takes a 32-bit length; feed larger buffers in pieces.
    while (left > 0) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
        crc = ::crc32(crc, data, piece);
        data += piece;
        left -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

} // namespace marvex
