#include "author/image/netpbm_reader.hpp"

#include "author/image/image_size.hpp"

#include <fmt/format.h>

namespace marvex::author {
namespace {

bool is_space(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the next whitespace-separated decimal field, skipping comments; at most 6 digits.
bool number_field(std::span<const std::uint8_t> bytes, std::size_t& at, std::uint32_t& value)
{
    while (at < bytes.size() && (is_space(bytes[at]) || bytes[at] == '#')) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') {
                ++at;
            }
        } else {
            ++at;
        }
    }
    value = 0;
    const std::size_t start = at;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - start < 6) {
        value = value * 10 + static_cast<std::uint32_t>(bytes[at++] - '0');
    }
    return at > start;
}

struct Header {
    bool colour = true; // PPM; a PGM is grey
    bool plain = false; // samples as decimal text
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t maxval = 0;
};

// Reads one sample at `at`; false when the data ends or the value is above the maximum.
bool next_sample(std::span<const std::uint8_t> bytes, std::size_t& at, const Header& h, std::uint32_t& value)
{
    if (h.plain) {
        return number_field(bytes, at, value) && value <= h.maxval;
    }
    const std::size_t width = h.maxval > 255 ? 2 : 1;
    if (bytes.size() - at < width) {
        return false;
    }
    value = width == 2 ? (static_cast<std::uint32_t>(bytes[at]) << 8) | bytes[at + 1] : bytes[at];
    at += width;
    return value <= h.maxval;
}

} // namespace

bool looks_like_netpbm(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 'P' ||
        (bytes[1] != '2' && bytes[1] != '3' && bytes[1] != '5' && bytes[1] != '6') ||
        !(is_space(bytes[2]) || bytes[2] == '#')) {
        return false;
    }
    // Then the width: a digit after spaces and comments ("P6 is a word" is text). When `bytes` is
    // only the start of a file and ends before it, the reader decides.
    std::size_t at = 2;
    while (at < bytes.size() && (is_space(bytes[at]) || bytes[at] == '#')) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') {
                ++at;
            }
        } else {
            ++at;
        }
    }
    return at == bytes.size() || (bytes[at] >= '0' && bytes[at] <= '9');
}

Result<RgbImage, std::string> parse_netpbm(std::span<const std::uint8_t> bytes)
{
    if (!looks_like_netpbm(bytes)) {
        return fail(std::string("not a PPM or PGM (P2, P3, P5 or P6)"));
    }
    Header h{bytes[1] == '3' || bytes[1] == '6', bytes[1] == '2' || bytes[1] == '3', 0, 0, 0};
    std::size_t at = 2;
    if (!number_field(bytes, at, h.width) || !number_field(bytes, at, h.height) || !number_field(bytes, at, h.maxval) ||
        at >= bytes.size() || !is_space(bytes[at])) {
        return fail(std::string("bad PPM/PGM header"));
    }
    ++at; // the single whitespace byte after the maximum value
    if (h.maxval < 1 || h.maxval > 65535) {
        return fail(fmt::format("a maximum value of {} is not read (1 to 65535)", h.maxval));
    }
    if (auto size = check_image_size(h.width, h.height); !size) {
        return fail(size.error());
    }
    const std::size_t samples = static_cast<std::size_t>(h.width) * h.height * (h.colour ? 3 : 1);
    // Each plain sample takes a digit and a separator (the last one none); a binary one 1 or 2 bytes.
    const std::size_t room = h.plain ? (bytes.size() - at + 1) / 2 : (bytes.size() - at) / (h.maxval > 255 ? 2 : 1);
    if (room < samples) {
        return fail(std::string("the pixel data is cut short"));
    }
    RgbImage image{static_cast<int>(h.width), static_cast<int>(h.height), {}};
    image.rgb.resize(static_cast<std::size_t>(h.width) * h.height * 3);
    for (std::size_t i = 0; i < samples; ++i) {
        std::uint32_t value = 0;
        if (!next_sample(bytes, at, h, value)) {
            return fail(fmt::format("sample {} is missing or above the maximum value {}", i, h.maxval));
        }
        const auto byte = static_cast<std::uint8_t>((value * 255 + h.maxval / 2) / h.maxval);
        if (h.colour) {
            image.rgb[i] = byte;
        } else {
            image.rgb[3 * i] = image.rgb[3 * i + 1] = image.rgb[3 * i + 2] = byte;
        }
    }
    return image;
}

} // namespace marvex::author
