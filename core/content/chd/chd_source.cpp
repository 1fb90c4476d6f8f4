/*
 * Serves bounds-checked reads from an open file or from memory. Whether `m_file` is set decides
 * which of the two is used, and `m_size`, fixed at construction, bounds both.
 */
#include "core/content/chd/chd_source.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace marvex::chd {

// The size is taken before the body moves the file away.
ChdSource::ChdSource(RegularFile file) : m_size(file.size())
{
    m_file.emplace(std::move(file));
}

// Nothing is copied: the memory must outlive this source and those made from it by another().
ChdSource::ChdSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes), m_size(bytes.size()) {}

Result<ChdSource, ContentError> ChdSource::another() const
{
    if (!m_file) {
        return ChdSource(m_bytes);
    }
    auto file = m_file->duplicate();
    if (!file) {
        return fail(ContentError::io(std::move(file.error().message)));
    }
    return ChdSource(std::move(*file));
}

ContentError truncated(std::string_view what, std::uint64_t offset, std::uint64_t count, std::uint64_t size)
{
    return ContentError::chd(fmt::format("truncated file ({} at byte {}, {} bytes long, ends past the file's {} bytes)",
                                         what, offset, count, size));
}

Result<void, ContentError> ChdSource::read(std::uint64_t offset, std::span<std::uint8_t> out,
                                           std::string_view what) const
{
    if (!holds(offset, out.size())) {
        return fail(truncated(what, offset, out.size(), m_size));
    }
    if (!m_file) {
        // The check above keeps this copy inside the span.
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return {};
    }
    auto got = m_file->read_at(offset, out);
    if (!got) {
        return fail(ContentError::io(std::move(got.error().message)));
    }
    if (*got != out.size()) { // the file shrank since it was opened
        // The end actually reached is given as the file's size: 100 bytes got at 4096 are reported
        // as a file of 4196.
        return fail(truncated(what, offset, out.size(), offset + *got));
    }
    return {};
}

} // namespace marvex::chd
