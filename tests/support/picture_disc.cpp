#include "tests/support/picture_disc.hpp"

#include "core/common/xa_sector.hpp"

#include "core/video/structure/payload_framing.hpp"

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
        started = started || file == 1;
        if (!started || channel != 0 || (submode & kSubmodeData) == 0) {
            continue;
        }
        const std::size_t size = (submode & kSubmodeForm2) ? kForm2Bytes : kForm1Bytes;
        const auto payload = sector.subspan(kUserData, size);
        if (payload[0] == kMarkerPictureData) {
            sectors.push_back({VideoSectorKind::Continue, {payload.begin(), payload.end()}});
        } else if (payload[0] == kMarkerPictureEnd && (submode & kSubmodeEndOfRecord) == 0) {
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
            if (!packet.empty()) {
                packets.push_back(std::move(packet));
            }
            packet.clear();
        }
    }
    return packets;
}

} // namespace marvex::test
