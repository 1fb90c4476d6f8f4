#pragma once
// Where a CHD file's bytes come from: an open file read piece by piece, or bytes already in memory
// (an archive member, a test, the fuzzer). Every read is checked against the size first.
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/files/file_read.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace marvex::chd {

class ChdSource {
public:
    explicit ChdSource(RegularFile file);
    explicit ChdSource(std::span<const std::uint8_t> bytes);

    // A source of the same bytes for another thread: a second handle of the file, with its own position.
    Result<ChdSource, ContentError> another() const;

    std::uint64_t size() const { return m_size; }
    // Whether `count` bytes at `offset` lie inside the file.
    bool holds(std::uint64_t offset, std::uint64_t count) const { return offset <= m_size && count <= m_size - offset; }
    // Exactly `out.size()` bytes at `offset`; "truncated file (`what` ...)" when they are not all there.
    Result<void, ContentError> read(std::uint64_t offset, std::span<std::uint8_t> out, std::string_view what) const;

private:
    std::optional<RegularFile> m_file;
    std::span<const std::uint8_t> m_bytes;
    std::uint64_t m_size = 0;
};

// The error for `count` bytes of `what` at `offset` that run past the end of a file of `size` bytes.
ContentError truncated(std::string_view what, std::uint64_t offset, std::uint64_t count, std::uint64_t size);

} // namespace marvex::chd
