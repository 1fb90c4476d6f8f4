#pragma once
#include "core/files/file_read.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace marvex {

// The bytes of an image file or of one track file: read into memory (how every load but the disc
// map's works), or a read-only mapping of the file that the bytes keep alive. Either way they are
// read the same; only held bytes can be written, while the image is being built.
class ImageBytes {
public:
    ImageBytes() = default;
    ImageBytes(std::vector<std::uint8_t> held) : m_held(std::move(held)) {}
    explicit ImageBytes(std::shared_ptr<const MappedFile> mapped) : m_mapped(std::move(mapped)) {}

    std::span<const std::uint8_t> view() const { return m_mapped ? m_mapped->bytes() : std::span(m_held); }
    operator std::span<const std::uint8_t>() const { return view(); }
    const std::uint8_t* data() const { return view().data(); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return size() == 0; }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }

    // The held bytes, for a builder filling them in place; a mapping's bytes are read-only and are
    // never reached here (a mapped image has no builder that writes).
    std::vector<std::uint8_t>& held() { return m_held; }

    friend bool operator==(const ImageBytes& a, const std::vector<std::uint8_t>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::vector<std::uint8_t> m_held;
    std::shared_ptr<const MappedFile> m_mapped;
};

} // namespace marvex
