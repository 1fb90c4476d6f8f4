#pragma once
// Byte-order helpers that compile on every host: std::byteswap where the library has it (C++23), the
// compiler's intrinsic otherwise, and plain shifts as the last resort (which compilers also turn into
// one byte-swap instruction); and the little-endian fields of the file formats marvex reads and writes
// (ZIP, WAV, snapshots, sectors) and the big-endian ones of CHD, read and written a byte at a time so that no alignment
// or host order matters.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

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

// The little-endian value of the `width` bytes (at most 8) at `bytes`: the first byte is the least
// significant.
constexpr std::uint64_t load_le(const std::uint8_t* bytes, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
        value = (value << 8) | bytes[i - 1];
    }
    return value;
}

// The same, `width` bytes from byte `at` of `bytes`; the caller makes sure they exist.
constexpr std::uint64_t load_le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width)
{
    return load_le(bytes.data() + at, width);
}

constexpr std::uint16_t load_le16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(load_le(bytes, 2));
}

constexpr std::uint32_t load_le32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(load_le(bytes, 4));
}

// The big-endian value of the `width` bytes (at most 8) at `bytes`: the first byte is the most
// significant (the CHD container's fields).
constexpr std::uint64_t load_be(const std::uint8_t* bytes, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Appends the low `width` bytes of `value` (at most 8) to `out`, most significant first.
inline void append_be(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = width; i > 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * (i - 1))));
    }
}

// Writes the low `width` bytes of `value` (at most 8) at `at`, least significant first.
constexpr void store_le(std::uint8_t* at, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Appends the low `width` bytes of `value` (at most 8) to `out`, least significant first.
inline void append_le(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace marvex
