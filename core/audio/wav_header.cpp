/*
 * Fills a zeroed 44-byte array field by field at fixed offsets, so the caller can put the samples
 * straight after it.
 */
#include "core/audio/wav_header.hpp"

#include "core/common/byte_order.hpp"

#include <cstring>

namespace marvex {

std::array<std::uint8_t, kWavHeaderBytes> pcm16_wav_header(std::uint32_t rate, std::uint16_t channels,
                                                           std::optional<std::uint32_t> data_bytes)
{
    constexpr std::uint32_t kBytesPerSample = 2;
    constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;
    const std::uint32_t block = channels * kBytesPerSample;
    std::array<std::uint8_t, kWavHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1,000 data bytes give 36 + 1,000 = 1,036.
    // The sum fits 32 bits for data up to kMaxWavDataBytes.
    store_le(h.data() + 4, data_bytes ? static_cast<std::uint32_t>(kWavHeaderBytes - 8) + *data_bytes : kUnknownSize,
             4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    store_le(h.data() + 16, 16, 4); // format chunk size
    store_le(h.data() + 20, 1, 2);  // WAVE_FORMAT_PCM
    store_le(h.data() + 22, channels, 2);
    store_le(h.data() + 24, rate, 4);
    // Bytes per second: 44,100 Hz stereo has 4-byte blocks, so 176,400.
    store_le(h.data() + 28, rate * block, 4);
    store_le(h.data() + 32, block, 2);
    store_le(h.data() + 34, 8 * kBytesPerSample, 2); // bits per sample
    std::memcpy(h.data() + 36, "data", 4);
    store_le(h.data() + 40, data_bytes.value_or(kUnknownSize), 4);
    return h;
}

} // namespace marvex
