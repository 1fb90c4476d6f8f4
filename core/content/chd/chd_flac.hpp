#pragma once
// The FLAC half of the cdfl codec: bare FLAC frames (no stream header) of 16-bit stereo samples at
// 44.1 kHz, decoded into bytes, each sample big-endian, left before right.
#include "core/common/result.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace marvex::chd {

class FlacFrames {
public:
    FlacFrames();
    ~FlacFrames();
    FlacFrames(const FlacFrames&) = delete;
    FlacFrames& operator=(const FlacFrames&) = delete;

    // Fills `out` (a whole number of 4-byte sample pairs) from the frames at the start of `in`, whose
    // blocks have `block_size` samples; the number of bytes of `in` those frames took.
    Result<std::size_t, std::string> decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                            std::uint32_t block_size);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace marvex::chd
