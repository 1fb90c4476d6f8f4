/*
 * Builds the 44 bytes that go before 16-bit PCM samples: the array starts as zeros, and each field
 * is then stored little-endian at its fixed offset.
 */
#include "core/audio/wav_header.hpp"

#include "core/common/byte_order.hpp"

#include <cstring>

namespace marvex {

std::array<std::uint8_t, kWavHeaderBytes> pcm16_wav_header(std::uint32_t rate, std::uint16_t channels,
                                                           std::optional<std::uint32_t> data_bytes)
{
    constexpr std::uint32_t kBytesPerSample = 2;
    constexpr std::size_t kFmtBody = kRiffHeaderBytes + kChunkHeaderBytes;
    // Bytes in one sample frame, one sample for each channel: 2 channels give 4, so at 44,100 Hz
    // the byte rate below is 176,400.
    const std::uint32_t block = channels * kBytesPerSample;
    std::array<std::uint8_t, kWavHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // 1,000 data bytes give 36 + 1,000 = 1,036 here. The sum is 32-bit, so a size above
    // kMaxWavDataBytes would wrap.
    store_le(h.data() + 4, data_bytes ? static_cast<std::uint32_t>(kWavHeaderBytes - 8) + *data_bytes : kWavUnknownSize,
             4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    store_le(h.data() + 16, kFmtPlainBytes, 4); // format chunk size
    store_le(h.data() + kFmtBody + kFmtTag, kWavFormatPcm, 2);
    store_le(h.data() + kFmtBody + kFmtChannels, channels, 2);
    store_le(h.data() + kFmtBody + kFmtRate, rate, 4);
    store_le(h.data() + kFmtBody + kFmtByteRate, rate * block, 4);
    store_le(h.data() + kFmtBody + kFmtBlockAlign, block, 2);
    store_le(h.data() + kFmtBody + kFmtBitsPerSample, 8 * kBytesPerSample, 2);
    std::memcpy(h.data() + 36, "data", 4);
    store_le(h.data() + 40, data_bytes.value_or(kWavUnknownSize), 4);
    return h;
}

} // namespace marvex
