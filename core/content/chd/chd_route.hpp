#pragma once
// The CHD route: a CD image in a CHD file (version 5), decompressed whole into the disc's tracks at
// load, each track as its BIN file holds it (a stored pregap in it, the padding frames and subcodes
// left out, audio in its own byte order).
#include "core/common/result.hpp"
#include "core/content/chd/chd_header.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace marvex {

Result<DiscImage, ContentError> load_chd_image(const std::filesystem::path& path);

// The same from the file's bytes; `name` is the file's name in messages ("chd: NAME: ...").
Result<DiscImage, ContentError> load_chd_image_from_bytes(std::span<const std::uint8_t> bytes, std::string_view name,
                                                          const chd::ChdLimits& limits = {});

} // namespace marvex
