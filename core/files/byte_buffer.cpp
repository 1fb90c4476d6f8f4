/*
 * Reserves vector memory and gives the huge-page advice while it is still untouched; the
 * zero-filled buffer is the reserved one, resized.
 */
#include "core/files/byte_buffer.hpp"

#include "platform/file_access.hpp"

namespace marvex {

std::vector<std::uint8_t> reserve_byte_buffer(std::size_t size)
{
    constexpr std::size_t kHugePageWorthwhile = std::size_t{2} << 20; // one huge page
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size); // allocated, not yet touched
    if (size >= kHugePageWorthwhile) {
        host_file::advise_huge_pages(bytes.data(), size);
    }
    return bytes;
}

std::vector<std::uint8_t> make_byte_buffer(std::size_t size)
{
    std::vector<std::uint8_t> bytes = reserve_byte_buffer(size);
    // Stays within the reserved capacity, so the zeros go into the advised memory instead of a new
    // allocation.
    bytes.resize(size);
    return bytes;
}

} // namespace marvex
