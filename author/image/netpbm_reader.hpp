#pragma once
#include "author/picture/picture_types.hpp"
#include "core/common/result.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace marvex::author {

// Whether `bytes` start like a Netpbm picture that is read: "P2", "P3", "P5" or "P6", a space,
// then (after any comments) the width's first digit.
bool looks_like_netpbm(std::span<const std::uint8_t> bytes);

// Reads a PPM (P6 binary, P3 plain) or PGM (P5 binary, P2 plain) of any maximum value up to
// 65,535 (two bytes a sample, most significant first, above 255) as 8-bit RGB; samples are scaled
// to 0..255 with rounding, so a maximum of 255 keeps them as they are.
Result<RgbImage, std::string> parse_netpbm(std::span<const std::uint8_t> bytes);

} // namespace marvex::author
