#pragma once
// UTF-8 helpers for sheet texts: strict validation with the decoder's error texts, lenient decoding
// with U+FFFD, and the Unicode white-space set used to trim and split sheet lines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marvex {

// The first invalid place in a byte string.
struct Utf8Error {
    std::size_t valid_up_to = 0;          // bytes before the fault that form valid UTF-8
    std::optional<std::size_t> error_len; // length of the invalid sequence; none when the input ends inside one
};

// None when every byte belongs to a valid sequence.
std::optional<Utf8Error> find_utf8_error(std::span<const std::uint8_t> bytes);
// Whether every byte of `text` belongs to a valid sequence.
bool is_valid_utf8(std::string_view text);
// "invalid utf-8 sequence of {} bytes from index {}" or "incomplete utf-8 byte sequence from index {}".
std::string utf8_error_message(const Utf8Error& error);
// Replaces each invalid sequence (or an incomplete tail) by one U+FFFD; never fails.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);
// `text` without one leading byte-order mark (U+FEFF), which Windows editors write at the start of a file.
std::string_view without_byte_order_mark(std::string_view text);

// Tab, LF, VT, FF, CR, space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_white_space(char32_t c);
// Removes leading and trailing white space; bytes that do not form valid UTF-8 count as non-space.
std::string_view trim_white_space(std::string_view text);
// The length in bytes of the leading run of non-space characters.
std::size_t first_word_length(std::string_view text);
// The `index`-th (0-based) white-space-separated word, or none.
std::optional<std::string_view> nth_word(std::string_view text, std::size_t index);

} // namespace marvex
