// Sequences of (kind, payload) for the video decoder. Input layout, repeated: one byte whose low
// two bits pick the kind (0 Continue, 1 End, 2 Reset, 3 End), two bytes of little-endian payload
// length (cut to what is left), then the payload. A Continue payload whose length byte has bit 15
// set is prefixed with 0xF1, an End payload with 0xF2 and 34 zero bytes, so that whole pictures
// can be assembled from short inputs.
#include "core/video/video_decoder.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    marvex::VideoDecoder decoder;
    std::size_t at = 0;
    std::vector<std::uint8_t> payload;
    while (at + 3 <= size) {
        const unsigned selector = data[at] & 3;
        const unsigned field = data[at + 1] | (data[at + 2] << 8);
        at += 3;
        const std::size_t length = std::min<std::size_t>(field & 0x7FFF, size - at);
        payload.clear();
        if (field & 0x8000) {
            if (selector == 0) {
                payload.push_back(0xF1);
            } else {
                payload.push_back(0xF2);
                payload.insert(payload.end(), 34, 0x00);
            }
        }
        payload.insert(payload.end(), data + at, data + at + length);
        at += length;
        const auto kind = selector == 0   ? marvex::VideoSectorKind::Continue
                          : selector == 2 ? marvex::VideoSectorKind::Reset
                                          : marvex::VideoSectorKind::End;
        decoder.push_video_sector(kind, payload);
        if (decoder.packet_size() > marvex::kMaxPacketBytes || decoder.cache_size() > marvex::kFrameCacheEntries) {
            __builtin_trap();
        }
        decoder.frame_queue().clear();
    }
    return 0;
}
