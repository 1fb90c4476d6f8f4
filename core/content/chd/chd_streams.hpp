#pragma once
// The general-purpose decoders under the CD codecs. Each fills `out` exactly from `in` or says what
// went wrong; each keeps its decoder between calls, so that a disc's thousands of hunks do not each
// set one up anew.
#include "core/common/result.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace marvex::chd {

class StreamDecoders {
public:
    StreamDecoders();
    ~StreamDecoders();
    StreamDecoders(const StreamDecoders&) = delete;
    StreamDecoders& operator=(const StreamDecoders&) = delete;

    // Raw deflate (no zlib header or checksum).
    Result<void, std::string> inflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
    // Raw LZMA1 with lc=3, lp=0, pb=2 and no end marker: exactly `out.size()` bytes.
    Result<void, std::string> unlzma(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
    // One or more zstd frames.
    Result<void, std::string> unzstd(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace marvex::chd
