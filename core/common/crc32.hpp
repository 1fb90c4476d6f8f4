#pragma once
#include <cstdint>
#include <span>

namespace marvex {

// The standard CRC-32 of zlib, ZIP and PNG (reflected polynomial 0xEDB88320, initial value and
// final exclusive-or 0xFFFFFFFF). `previous` continues a running checksum over several pieces.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);

} // namespace marvex
