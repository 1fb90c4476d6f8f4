// Arbitrary bytes as a picture packet: decoding must fail or succeed cleanly, never read outside
// the packet, never loop without end, never overflow.
#include "core/video/ak8000/picture.hpp"
#include "core/video/colour.hpp"
#include "core/video/frame.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static marvex::Planes planes;
    if (marvex::decode_picture(std::span<const std::uint8_t>(data, size), planes)) {
        const marvex::RgbFrame frame = marvex::to_rgb_frame(planes);
        if (frame.size() != marvex::kRgbFrameBytes) {
            __builtin_trap();
        }
    }
    return 0;
}
