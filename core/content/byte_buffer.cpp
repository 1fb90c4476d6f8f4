#include "core/content/byte_buffer.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace marvex {

std::vector<std::uint8_t> make_byte_buffer(std::size_t size)
{
    constexpr std::size_t kHugePageWorthwhile = std::size_t{8} << 20;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size); // allocated, not yet touched
#if defined(__linux__)
    if (size >= kHugePageWorthwhile) {
        const auto page = static_cast<std::uintptr_t>(4096);
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
        const std::uintptr_t last = (begin + size) & ~(page - 1);
        if (last > first) {
            // Advice only: when refused, the buffer works the same with small pages.
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
    }
#else
    (void)kHugePageWorthwhile;
#endif
    bytes.resize(size);
    return bytes;
}

} // namespace marvex
