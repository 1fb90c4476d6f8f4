#include "tests/app/headless_discs.hpp"

#include "core/common/crc32.hpp"
#include "tests/support/disc_audio.hpp"
#include "tests/support/picture_encoder.hpp"

#include <algorithm>

namespace marvex::test {
namespace {

// With a quantiser of 255 at scale 1 a DC value d gives samples (255 d + 128) >> 8.
int sample_of(int dc)
{
    return (255 * dc + 128) >> 8;
}

} // namespace

std::vector<SectorSpec> flat_picture(int luma, bool column_steps)
{
    PictureContent content;
    content.scale = 1;
    content.luma_q[0] = 255;
    content.chroma_q[0] = 255;
    for (int row = 0; row < 27; ++row) {
        // Y0 carries the DC difference from the previous macroblock; Y1 to Y3 repeat Y0's DC.
        content.block(row, 0, 0)[0] = luma;
        if (column_steps) {
            for (int column = 1; column < 31; ++column) {
                content.block(row, column, 0)[0] = luma;
            }
        }
    }
    // As on a mastered disc: full 2,047-byte 0xF1 pieces, then the 0xF2 sector with its 35-byte
    // prefix and the last 2,013 bytes, the packet filled out with 0xFF.
    constexpr std::size_t kPiece = 2047;
    constexpr std::size_t kLastPiece = 2048 - 35;
    std::vector<std::uint8_t> packet = encode_picture(content);
    const std::size_t pieces = std::max<std::size_t>(1, (packet.size() + kPiece - 1) / kPiece);
    packet.resize(pieces * kPiece + kLastPiece, 0xFF);
    std::vector<SectorSpec> sectors;
    for (std::size_t i = 0; i < pieces; ++i) {
        sectors.push_back(picture_data_sector(std::span(packet).subspan(i * kPiece, kPiece)));
    }
    std::vector<std::uint8_t> last(34, 0x00);
    last.insert(last.end(), packet.end() - kLastPiece, packet.end());
    sectors.push_back(picture_end_sector(last));
    return sectors;
}

FrameBuffer flat_frame(int luma, bool column_steps)
{
    FrameBuffer fb;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const int dc = column_steps ? luma * (x / 8 + 1) : luma;
            const auto v = static_cast<std::uint32_t>(std::clamp(sample_of(dc) + 128, 0, 255));
            fb.pixels[static_cast<std::size_t>(y * kPictureWidth + x)] = v << 16 | v << 8 | v;
        }
    }
    return fb;
}

SectorSpec constant_sound(int value)
{
    XaPayload payload;
    payload.all_params(0, 12); // filter 0, shift 0: each sample is its nibble
    for (std::size_t g = 0; g < 18; ++g) {
        for (std::size_t u = 0; u < 8; ++u) {
            for (std::size_t j = 0; j < 28; ++j) {
                payload.nibble(g, u, j, value);
            }
        }
    }
    return sound_sector(payload.bytes(), kCodingMono37800);
}

SectorSpec end_of_file_sector()
{
    SectorSpec sector_spec;
    sector_spec.subheader = {1, 0, 0x89, 0};
    return sector_spec;
}

std::uint32_t frame_crc(const FrameBuffer& fb)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(fb.pixels.size() * 4);
    for (std::uint32_t p : fb.pixels) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
        }
    }
    return crc32(bytes);
}

void append(std::vector<SectorSpec>& disc, const std::vector<SectorSpec>& more)
{
    disc.insert(disc.end(), more.begin(), more.end());
}

} // namespace marvex::test
