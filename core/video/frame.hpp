#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

namespace marvex {

struct VideoDsp; // see video_dsp.hpp

inline constexpr int kPictureWidth = 248;
inline constexpr int kPictureHeight = 216;
inline constexpr std::size_t kPicturePixels = 248 * 216;          // 53,568
inline constexpr std::size_t kRgbFrameBytes = kPicturePixels * 3; // 160,704

// One decoded picture: 248 x 216 pixels, row-major from the top, bytes R, G, B per pixel.
using RgbFrame = std::vector<std::uint8_t>;

// A decoded picture that the frame queue, the picture cache and saved states hold without copying
// it: it never changes once made, so sharing it is safe.
class SharedFrame {
public:
    explicit SharedFrame(RgbFrame frame) : m_frame(std::make_shared<const RgbFrame>(std::move(frame))) {}

    const RgbFrame& operator*() const { return *m_frame; }
    const RgbFrame* operator->() const { return m_frame.get(); }

    // Equal pictures, whether or not they share storage.
    friend bool operator==(const SharedFrame& a, const SharedFrame& b) { return *a.m_frame == *b.m_frame; }

private:
    std::shared_ptr<const RgbFrame> m_frame; // never null
};

// The player's output picture: 248 x 216 pixels 0x00RRGGBB, row-major from the top; black at first.
struct FrameBuffer {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kPicturePixels, 0);
};

// Copies a frame of exactly 160,704 bytes into the frame buffer; any other length changes nothing.
// With the table in use, or the one given: every table writes the same pixels.
void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame);
void blit_frame(FrameBuffer& fb, std::span<const std::uint8_t> frame, const VideoDsp& dsp);

// The table's portable pixel copy (VideoDsp::RgbToPixels).
void rgb_to_pixels_portable(const std::uint8_t* rgb, std::uint32_t* out, std::size_t pixels);

} // namespace marvex
