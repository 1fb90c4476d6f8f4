/*
 * Takes picture data out of raw disc images and makes a disc that delivers pictures quickly.
 * `video_sectors_of_disc` filters the image down to picture sectors, and `picture_packets_of_disc`
 * joins their pieces into one packet per end sector. `fast_pictures_disc` works the other way,
 * from encoded pictures to sector specs that still have to be mastered.
 */
#include "tests/support/picture_disc.hpp"

#include "core/common/xa_sector.hpp"

#include "core/video/structure/payload_framing.hpp"
#include "tests/support/picture_encoder.hpp"

namespace marvex::test {
namespace {

using namespace xa;

} // namespace

std::vector<VideoSector> video_sectors_of_disc(std::span<const std::uint8_t> image)
{
    std::vector<VideoSector> sectors;
    bool started = false;
    for (std::size_t at = 0; at + kSectorBytes <= image.size(); at += kSectorBytes) {
        const auto sector = image.subspan(at, kSectorBytes);
        const std::uint8_t file = sector[kFileByte];
        const std::uint8_t channel = sector[kChannelByte];
        const std::uint8_t submode = sector[kSubmodeByte];
        // Sectors before the first one of file 1 are skipped; from then on the file number no
        // longer matters.
        started = started || file == 1;
        if (!started || channel != 0 || (submode & kSubmodeData) == 0) {
            continue;
        }
        const std::size_t size = (submode & kSubmodeForm2) ? kForm2Bytes : kForm1Bytes;
        const auto payload = sector.subspan(kUserData, size);
        if (payload[0] == kMarkerPictureData) {
            sectors.push_back({VideoSectorKind::Continue, {payload.begin(), payload.end()}});
        } else if (payload[0] == kMarkerPictureEnd && (submode & kSubmodeEndOfRecord) == 0) {
            // With end of record set, this marker belongs to an interactive command and not to a
            // picture.
            sectors.push_back({VideoSectorKind::End, {payload.begin(), payload.end()}});
        }
    }
    return sectors;
}

std::vector<std::vector<std::uint8_t>> picture_packets_of_disc(std::span<const std::uint8_t> image)
{
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::uint8_t> packet;
    for (const VideoSector& sector : video_sectors_of_disc(image)) {
        const auto piece = picture_piece(sector.payload);
        packet.insert(packet.end(), piece.begin(), piece.end());
        if (sector.kind == VideoSectorKind::End) {
            // An end sector with nothing gathered adds no packet, and pieces after the last end
            // sector are dropped.
            if (!packet.empty()) {
                packets.push_back(std::move(packet));
            }
            packet.clear();
        }
    }
    return packets;
}

std::vector<SectorSpec> fast_pictures_disc(std::size_t pictures, std::size_t tail)
{
    // Two full pieces (the end sector's piece runs to the end of its payload): exactly two sectors.
    constexpr std::size_t kPacketBytes = 2 * kConsideredPayloadBytes - kPiecePrefixBytes - kLastPiecePrefixBytes;
    std::vector<SectorSpec> disc;
    for (std::size_t i = 0; i < pictures; ++i) {
        PictureContent content;
        content.luma_q.fill(16);
        content.chroma_q.fill(16);
        // Makes each picture differ from its neighbours: picture 40 sets block (40 / 31 % 27, 40 %
        // 31) = (1, 9) to 56.
        content.block(static_cast<int>(i / 31 % 27), static_cast<int>(i % 31), 0)[0] = static_cast<int>(16 + i);
        std::vector<std::uint8_t> packet = encode_picture(content);
        // The first encoding only measures the packet; the second gets the number of bytes missing
        // up to `kPacketBytes`. The first must not be longer than that, as the unsigned difference
        // would wrap.
        packet = encode_picture(content, kPacketBytes - packet.size());
        for (const auto& payload : picture_payloads(packet)) {
            disc.push_back(marker_sector(payload[0], std::span(payload).subspan(1)));
        }
    }
    const std::vector<std::uint8_t> piece(kConsideredPayloadBytes - kPiecePrefixBytes, 0x5A);
    // The packet stays overflowed for a few host frames before its end sector comes.
    for (std::size_t i = 0; i < kMaxPacketBytes / piece.size() + 8; ++i) {
        // The division rounds down, so one of the 8 extra pieces takes the packet past
        // `kMaxPacketBytes` and the other seven arrive while it is over.
        disc.push_back(picture_data_sector(piece));
    }
    disc.push_back(picture_end_sector(piece));
    // Blank sectors carry no picture, so the disc runs on for `tail` sectors after the last end
    // sector.
    disc.insert(disc.end(), tail, blank_sector());
    return disc;
}

} // namespace marvex::test
