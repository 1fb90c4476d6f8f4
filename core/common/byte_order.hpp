#pragma once
// Byte-order helpers that compile on every host: std::byteswap where the library has it (C++23), the
// compiler's intrinsic otherwise, and plain shifts as the last resort (which compilers also turn into
// one byte-swap instruction).
#include <bit>
#include <cstdint>
#include <cstring>

namespace marvex {

// `value` with its eight bytes in reverse order.
constexpr std::uint64_t byteswap64(std::uint64_t value)
{
#if defined(__cpp_lib_byteswap)
    return std::byteswap(value);
#elif defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(value);
#else
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) {
        swapped = (swapped << 8) | ((value >> (8 * i)) & 0xFF);
    }
    return swapped;
#endif
}

// The eight bytes at `bytes` read as one big-endian number (the first byte is the most significant).
inline std::uint64_t load_big_endian64(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        word = byteswap64(word);
    }
    return word;
}

} // namespace marvex
