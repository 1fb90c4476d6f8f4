// The read position: where the stream lies on the disc, how reading advances, and the moves
// that interactive commands make.
#include "core/player/player.hpp"

#include "core/common/xa_sector.hpp"

#include <algorithm>
#include <array>

namespace marvex {
namespace {

using namespace xa;

} // namespace

std::optional<Player::StreamTrack> Player::find_stream_track(const DiscImage& disc)
{
    if (disc.kind() != ImageKind::CueTracks) {
        return std::nullopt;
    }
    const DiscTrack* stream = disc.stream_track();
    if (stream == nullptr) {
        return std::nullopt;
    }
    const DiscTrack* data = disc.track_by_number(stream->number);
    if (data == nullptr) {
        return std::nullopt;
    }
    StreamTrack found;
    found.data_track = static_cast<std::size_t>(data - disc.tracks().data());
    found.sector_count = stream->sector_count;
    found.start = disc.track_start_lba(stream->number);
    // The image never changes, so the first file-1 sector is looked up once here rather than at
    // every reading step that starts from index 0.
    for (std::uint32_t i = 0; i < found.sector_count; ++i) {
        const auto sector = DiscImage::track_sector(*data, i);
        if (sector && (*sector)[kFileByte] == 1) {
            found.first_file1 = i;
            break;
        }
    }
    return found;
}

bool Player::has_stream() const
{
    if (!m_disc) {
        return false;
    }
    return m_disc->kind() != ImageKind::CueTracks || m_stream.has_value();
}

LBA Player::stream_start() const
{
    return m_stream ? m_stream->start : 0;
}

std::optional<SectorView> Player::stream_sector(std::uint32_t index) const
{
    return DiscImage::track_sector(m_disc->tracks()[m_stream->data_track], index);
}

std::size_t Player::read_sectors(std::uint32_t count, ReadBatch& batch)
{
    std::size_t read = 0;
    const bool cue = m_disc->kind() == ImageKind::CueTracks;
    if (cue && m_track_index == 0) {
        m_track_index = m_stream->first_file1;
    }
    for (std::uint32_t n = 0; n < count && read < batch.size(); ++n) {
        if (cue) {
            if (m_track_index >= m_stream->sector_count) {
                m_end_reached = true;
                break;
            }
            batch[read++] = {m_stream->start + m_track_index, stream_sector(m_track_index)};
            ++m_track_index;
        } else {
            if (m_read_lba >= m_disc->sector_count()) {
                m_end_reached = true;
                break;
            }
            // A sector missing from the buffer still moves the position; routing skips it.
            batch[read++] = {m_read_lba, m_disc->sector(m_read_lba)};
            ++m_read_lba;
        }
    }
    return read;
}

void Player::read_and_route(std::uint32_t count)
{
    ReadBatch batch{};
    const std::size_t read = read_sectors(count, batch);
    for (std::size_t i = 0; i < read; ++i) {
        if (!batch[i].bytes) {
            continue;
        }
        const auto packet = extract_packet(batch[i].lba, *batch[i].bytes);
        if (packet && route_sector(*packet)) {
            return; // a command moved the read position: the rest of this step is dropped
        }
    }
}

std::optional<SectorPacket> Player::extract_packet(LBA lba, SectorView sector) const
{
    SectorPacket packet;
    packet.lba = lba;
    if (m_disc->kind() == ImageKind::Iso2048) {
        packet.payload = sector.first(std::min(sector.size(), kForm1Bytes));
        return packet;
    }
    if (sector.size() < kRawSectorSize) {
        return std::nullopt;
    }
    packet.file = sector[kFileByte];
    packet.channel = sector[kChannelByte];
    packet.submode = sector[kSubmodeByte];
    packet.coding = sector[kCodingByte];
    const bool form2 = (packet.submode & kSubmodeForm2) != 0;
    if (m_disc->kind() == ImageKind::CueTracks) {
        packet.payload = sector.subspan(kUserData, form2 ? kForm2Bytes : kForm1Bytes);
        return packet;
    }
    const std::uint8_t mode = sector[kModeByte];
    if (mode == 1 || !form2) {
        packet.payload = sector.subspan(mode == 1 ? kMode1UserData : kUserData, kForm1Bytes);
    } else {
        packet.payload = sector.subspan(kUserData, kForm2Bytes);
    }
    return packet;
}

bool Player::is_playable(LBA lba) const
{
    if (!has_stream()) {
        return false;
    }
    if (m_disc->kind() != ImageKind::CueTracks) {
        return lba < m_disc->sector_count();
    }
    return lba >= m_stream->start && lba - m_stream->start < m_stream->sector_count;
}

void Player::seek(LBA lba)
{
    if (!has_stream()) {
        return;
    }
    if (m_disc->kind() != ImageKind::CueTracks) {
        m_read_lba = lba;
    } else {
        m_track_index = lba - m_stream->start;
    }
}

void Player::resume_after(LBA lba)
{
    if (!has_stream()) {
        return;
    }
    if (m_disc->kind() != ImageKind::CueTracks) {
        m_read_lba = lba + 1;
    } else {
        const std::uint32_t index = lba >= m_stream->start ? lba - m_stream->start : 0;
        m_track_index = index + 1;
    }
}

} // namespace marvex
