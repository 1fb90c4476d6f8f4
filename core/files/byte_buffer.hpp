#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace marvex {

// A zero-filled buffer of `size` bytes for a whole file or archive entry. Large buffers ask the kernel
// for huge pages before they are first touched: filling hundreds of megabytes page by page costs
// seconds of page faults on some machines, with huge pages a small fraction of that.
// Throws std::bad_alloc like any vector allocation; callers turn that into an error value.
std::vector<std::uint8_t> make_byte_buffer(std::size_t size);
// The same buffer empty, with room for `size` bytes that nothing has touched yet: for a reader that
// grows it as it fills it.
std::vector<std::uint8_t> reserve_byte_buffer(std::size_t size);

} // namespace marvex
