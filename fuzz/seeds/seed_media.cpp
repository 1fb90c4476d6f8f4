#include "fuzz/seeds/seed_media.hpp"

#include "author/audio/xa_encoder.hpp"
#include "author/demo/demo_content.hpp"
#include "author/picture/picture_encoder.hpp"
#include "core/common/interactive_command.hpp"
#include "core/video/ak8000/picture.hpp"
#include "tests/support/picture_encoder.hpp"
#include "tests/support/test_sound.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace marvex::fuzz {

namespace {

// A hand-made picture: every block empty but the DC differences, which step through `step`, plus
// `ac` coefficients in every `every`-th block, some too large for the code table (escapes).
std::vector<std::uint8_t> coded_picture(std::uint8_t scale, int step, int ac, std::size_t every)
{
    test::PictureContent content;
    content.scale = scale;
    content.luma_q.fill(8);
    content.chroma_q.fill(16);
    for (std::size_t i = 0; i < content.blocks.size(); ++i) {
        test::CodedBlock& block = content.blocks[i];
        block[0] = (i % 7 == 0) ? step : (i % 7 == 3 ? -step : 0);
        if (every != 0 && i % every == 0) {
            for (int k = 1; k <= ac; ++k) {
                block[static_cast<std::size_t>(k)] = (k % 2 == 0 ? 1 : -1) * (k == ac ? 300 : k);
            }
        }
    }
    return test::encode_picture(content);
}

// The first demo picture, encoded by the author tool at `quality` within `max_bytes`.
std::vector<std::uint8_t> demo_picture(int quality, std::size_t max_bytes)
{
    static const std::vector<author::RgbImage> frames = author::demo_intro_frames();
    auto encoded = author::encode_picture(frames.front(), {quality, max_bytes});
    if (!encoded) {
        std::abort(); // the demo's own picture always encodes
    }
    return std::move(encoded->packet);
}

} // namespace

std::vector<Seed> picture_packets()
{
    std::vector<Seed> packets{
        {"flat.pic", coded_picture(1, 0, 0, 0)},        {"dc_steps.pic", coded_picture(4, 40, 0, 0)},
        {"sparse_ac.pic", coded_picture(2, 12, 3, 37)}, {"escapes.pic", coded_picture(31, 5, 6, 101)},
        {"demo_coarse.pic", demo_picture(1, 3000)},     {"demo_fine.pic", demo_picture(60, 7000)},
    };
    for (const Seed& seed : packets) {
        if (auto planes = decode_picture(seed.bytes); !planes) {
            std::fprintf(stderr, "seed picture %s does not decode (error %d)\n", seed.name.c_str(),
                         static_cast<int>(planes.error()));
            std::abort();
        }
    }
    return packets;
}

std::vector<std::uint8_t> xa_sound(std::uint8_t coding)
{
    const author::XaFormat format{(coding & 1) != 0 ? author::XaChannels::Stereo : author::XaChannels::Mono,
                                  (coding & 4) != 0 ? author::XaRate::Hz18900 : author::XaRate::Hz37800};
    const std::size_t channels = static_cast<std::size_t>(author::channel_count(format));
    const std::vector<std::int16_t> stereo = test::wandering_sound(author::frames_per_sector(format));
    std::vector<std::int16_t> pcm; // mono keeps the left channel
    for (std::size_t i = 0; i < stereo.size(); i += 2 / channels) {
        pcm.push_back(stereo[i]);
    }
    author::XaHistory history{};
    const author::XaPayload payload = author::encode_xa_sector(pcm, format, history, true);
    return {payload.begin(), payload.end()};
}

std::vector<test::SectorSpec> picture_sectors(std::span<const std::uint8_t> packet)
{
    // A sector's whole user data joins the packet, so every 0xF1 sector is full (2,047 bytes after its
    // marker), and the end sector holds the last 1 to 2,013 bytes after its 34-byte prefix, filled out
    // with 0xFF (zeros after the end code would make the picture fail).
    constexpr std::size_t kPiece = 2047;
    constexpr std::size_t kLastPiece = 2048 - 35;
    // A packet too short for a full data sector is filled out with 0xFF after its end code, as a
    // disc would; an end sector alone carries no picture.
    std::vector<std::uint8_t> filled(packet.begin(), packet.end());
    filled.resize(std::max(filled.size(), kPiece + 1), 0xFF);
    packet = filled;
    std::vector<test::SectorSpec> sectors;
    while (packet.size() > kLastPiece) {
        const std::size_t size = std::min(kPiece, packet.size() - 1);
        sectors.push_back(test::picture_data_sector(packet.first(size)));
        packet = packet.subspan(size);
    }
    std::vector<std::uint8_t> last(34, 0x00);
    last.insert(last.end(), packet.begin(), packet.end());
    last.resize(34 + kLastPiece, 0xFF);
    sectors.push_back(test::picture_end_sector(last));
    return sectors;
}

std::uint8_t command_code(CommandCode code)
{
    return static_cast<std::uint8_t>(code);
}

} // namespace marvex::fuzz
